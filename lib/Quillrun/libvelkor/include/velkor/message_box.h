#pragma once

namespace velkor {

/// False when no user can see a message box: VELKOR_NO_MESSAGE_BOX is set (to anything
/// but "" or "0"), the video driver is "offscreen" or "dummy", or there is no display.
/// A message box there would block a headless process for ever.
bool message_boxes_allowed();

/// Shows `text` in a modal error box when `message_boxes_allowed()`; otherwise nothing.
void show_error_message_box(const char* title, const char* text);

/// Writes `text` to standard error and shows it in an error box when allowed; the caller ends
/// the program next, so SIGINT and SIGTERM end it at once from here on, box or not.
void show_fatal_message(const char* text);

} // namespace velkor
