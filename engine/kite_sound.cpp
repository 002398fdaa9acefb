// The engine's own sound operations. No sound library is loaded on this
// system (the framework plays sound through its audio manager), so every
// operation answers as a layer without a library: handles are 0, queries
// report nothing playing, and commands do nothing.
#include "engine/kite_impl.h"

// Succeeds with nothing to set up. SoundDone only clears soundLoaded.
bool Kite_Impl::SoundInit() { return true; }
void Kite_Impl::SoundDone() { soundLoaded = false; }

// Loads return handle 0 whatever their arguments, and the free calls accept any handle without
// effect.
kiteEffect Kite_Impl::Effect_Load(const char*, std::uint32_t) { return 0; }
void Kite_Impl::Effect_Free(kiteEffect) {}
// Play calls return channel 0. The Channel_ calls ignore whatever channel they are given.
kiteChannel Kite_Impl::Effect_Play(kiteEffect) { return 0; }
kiteChannel Kite_Impl::Effect_PlayEx(kiteEffect, int, int, float, bool) { return 0; }
kiteMusic Kite_Impl::Music_Load(const char*, std::uint32_t) { return 0; }
void Kite_Impl::Music_Free(kiteMusic) {}
kiteChannel Kite_Impl::Music_Play(kiteMusic, bool, int, int) { return 0; }
void Kite_Impl::Music_SetAmplification(kiteMusic, int) {}
// Music queries that return a number give -1. Music_GetPos returns false and leaves its two
// out-parameters untouched.
int Kite_Impl::Music_GetAmplification(kiteMusic) { return -1; }
int Kite_Impl::Music_GetLength(kiteMusic) { return -1; }
void Kite_Impl::Music_SetPos(kiteMusic, int, int) {}
bool Kite_Impl::Music_GetPos(kiteMusic, int*, int*) { return false; }
void Kite_Impl::Music_SetInstrVolume(kiteMusic, int, int) {}
int Kite_Impl::Music_GetInstrVolume(kiteMusic, int) { return -1; }
void Kite_Impl::Music_SetChannelVolume(kiteMusic, int, int) {}
int Kite_Impl::Music_GetChannelVolume(kiteMusic, int) { return -1; }
kiteStream Kite_Impl::Stream_Load(const char*, std::uint32_t) { return 0; }
void Kite_Impl::Stream_Free(kiteStream) {}
kiteChannel Kite_Impl::Stream_Play(kiteStream, bool, int) { return 0; }
void Kite_Impl::Channel_SetPanning(kiteChannel, int) {}
void Kite_Impl::Channel_SetVolume(kiteChannel, int) {}
void Kite_Impl::Channel_SetPitch(kiteChannel, float) {}
void Kite_Impl::Channel_Pause(kiteChannel) {}
void Kite_Impl::Channel_Resume(kiteChannel) {}
void Kite_Impl::Channel_Stop(kiteChannel) {}
void Kite_Impl::Channel_PauseAll() {}
void Kite_Impl::Channel_ResumeAll() {}
void Kite_Impl::Channel_StopAll() {}
// IsPlaying and IsSliding are always false, so a caller that waits for a sound or slide to end
// sees it end at once.
bool Kite_Impl::Channel_IsPlaying(kiteChannel) { return false; }
// Channel length and position are -1.
float Kite_Impl::Channel_GetLength(kiteChannel) { return -1; }
float Kite_Impl::Channel_GetPos(kiteChannel) { return -1; }
void Kite_Impl::Channel_SetPos(kiteChannel, float) {}
void Kite_Impl::Channel_SlideTo(kiteChannel, float, int, int, float) {}
bool Kite_Impl::Channel_IsSliding(kiteChannel) { return false; }
