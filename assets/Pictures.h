// The game's built-in pictures, looked up by sheet or screen and picture name.
//
// Every picture is compiled into the program; nothing is read from disk. A
// sheet (Form6, Form7, Form8, Form11) or a screen's set of pictures (Form1,
// Form2, Form3, Form5, Form9) is decoded the first time one of its pictures is
// asked for and kept for the rest of the run, so the returned references stay
// valid until the program ends. Screen backgrounds are named "background".
#pragma once

#include <string_view>

#include "platform/Picture.h"

namespace assets {

// The picture, or nullptr when no picture of that name exists.
const Picture* Find(std::string_view sheet, std::string_view name);

// The picture; an unknown name is a programming error and aborts.
const Picture& Get(std::string_view sheet, std::string_view name);

}  // namespace assets
