// A playthrough file: what a player does, one command a line, read into
// commands the runner carries out frame by frame. Blank lines and text after
// '#' are ignored.
//
//   move x y                  the mouse to a point
//   click x y                 move there, press and release the left button
//   drag x1 y1 x2 y2 frames   press at one point, move to the other over the
//                             frames, release there
//   key NAME                  press and release a key (Escape, Return, P, ...)
//   type text                 the characters of the rest of the line
//   wait n                    n frames
//   deactivate / activate     the window loses or regains the focus
//   snapshot name             the frame against its golden picture
#pragma once

#include <istream>
#include <string>
#include <vector>

namespace e2etest {

enum class Action { Move, Click, Drag, Key, Type, Wait, Deactivate, Activate, Snapshot };

struct Command {
  Action action = Action::Wait;
  int line = 0;              // in the file, from 1
  std::vector<int> numbers;  // coordinates, frames, or the key's code
  std::string text;          // type: the characters; snapshot: the name
};

struct Playthrough {
  std::vector<Command> commands;
  // Empty when every line was understood; otherwise "line N: " and what is
  // wrong with the first line that was not.
  std::string error;
};

Playthrough ParsePlaythrough(std::istream& in);

// The virtual-key code of a key name, or -1: a letter or a digit stands for
// itself; other names are those of the table in the source.
int KeyCodeOf(const std::string& name);

}  // namespace e2etest
