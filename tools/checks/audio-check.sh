#!/usr/bin/env bash
# Manual check of the sound output through a real sound server; not part of
# the test command or CI. Starts a private PulseAudio server with a null sink
# (its own sockets and folders, nothing shared with a desktop session),
# records the sink's monitor while audio_check plays its sequence
# through SDL's pulseaudio driver, and measures the recording: pitch, level,
# noise and gaps of each tone, the music's fade slope, and the underruns the
# server reports.
#
#   tools/checks/audio-check.sh [BUILD_FOLDER]     (default: build-rel)
#
# Needs the pulseaudio and pulseaudio-utils packages, which tools/setup.sh
# does not install: apt-get install pulseaudio pulseaudio-utils
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-rel}
player="$build/bin/audio_check"
rate=48000

for tool in pulseaudio parec pactl; do
  command -v "$tool" >/dev/null || { echo "audio-check: $tool is missing (apt-get install pulseaudio pulseaudio-utils)" >&2; exit 2; }
done
[ -x "$player" ] || { echo "audio-check: $player is missing (build with -DQB_BUILD_CHECKS=ON)" >&2; exit 2; }

work=$(mktemp -d /tmp/qb-audio-check.XXXXXX)
server_pid="" recorder_pid=""
finish() {
  [ -z "$recorder_pid" ] || kill "$recorder_pid" 2>/dev/null || true
  [ -z "$server_pid" ] || kill "$server_pid" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap finish EXIT
mkdir -p "$work/run" "$work/home" "$work/tones"
chmod 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run" HOME="$work/home" PULSE_SERVER="unix:$work/run/native"

# The server's debug log is where it reports underruns.
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
  --log-target="file:$work/server.log" --log-level=debug --log-time=1 \
  -L "module-null-sink sink_name=qbnull rate=$rate channels=2" \
  -L "module-native-protocol-unix socket=$work/run/native auth-anonymous=1" \
  >"$work/server.out" 2>&1 &
server_pid=$!
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null 2>&1 || { echo "audio-check: the sound server did not start:" >&2; cat "$work/server.out" >&2; exit 2; }

parec --device=qbnull.monitor --format=float32le --rate=$rate --channels=2 --raw >"$work/recording.raw" &
recorder_pid=$!
sleep 0.5
# The server log's lines from the first step to the last cover the sequence
# itself; underruns while a stream starts or closes are counted apart.
SDL_AUDIODRIVER=pulseaudio "$player" "$work/tones" | while IFS= read -r step; do
  echo "$step"
  case "$step" in
    *" once "*) wc -l <"$work/server.log" >"$work/first-line" ;;
    *" end") wc -l <"$work/server.log" >"$work/last-line" ;;
  esac
done
sed -n "$(cat "$work/first-line"),$(cat "$work/last-line")p" "$work/server.log" >"$work/sequence.log"
sleep 0.5
kill "$recorder_pid"
wait "$recorder_pid" 2>/dev/null || true
recorder_pid=""

echo "recording and server log kept in $work"
echo "underruns while the stream started or closed: $(($(grep -ci "underrun of" "$work/server.log") - $(grep -ci "underrun of" "$work/sequence.log")))"
python3 tools/checks/audio-check-analyse.py "$work/recording.raw" "$rate" "$work/sequence.log"
