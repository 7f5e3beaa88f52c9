#pragma once

#include <string>
#include <vector>

namespace velkor {

/// False when no user can see a message box: VELKOR_NO_MESSAGE_BOX is set (to anything
/// but "" or "0"), the video driver is "offscreen" or "dummy", or there is no display.
/// A message box there would block a headless process for ever.
bool message_boxes_allowed();

/// Shows `text` in a modal error box when `message_boxes_allowed()` and returns once it is
/// answered; otherwise nothing. The box has the keyboard when it shows (Return and Escape
/// close it) and draws its text at the interface's body size. It runs in a process of its own ("velkor_message_box"
/// beside the program, else where the build made it), which ends with the program: a quit signal
/// (SIGINT, SIGTERM) or end_message_boxes() closes it and this returns. Without that program
/// the box is shown in this process.
void show_error_message_box(const char* title, const char* text);

/// The font files the boxes are drawn in, the primary face first (the interface's fonts; any
/// thread). Without any that loads, the box program takes the system's DejaVu Sans.
void set_message_box_fonts(std::vector<std::string> files);

/// Closes every box still shown and returns once each is gone; later boxes show nothing. For
/// the program's end.
void end_message_boxes();

/// Writes `text` to standard error and shows it in an error box when allowed; the caller ends
/// the program next, so from here on SIGINT and SIGTERM end it at once (a quit signal that
/// closed the box ends it by that signal).
void show_fatal_message(const char* text);

} // namespace velkor
