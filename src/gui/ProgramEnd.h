// Ending the program after the current handler: every running event loop, modal ones included,
// ends. The sheet, pages, dialogs and the board's notifier request it after a fatal message.
#pragma once

namespace lk {

// Safe from any thread.
void RequestProgramEnd();
bool ProgramEndRequested();
// Forgets an earlier request, for a program run that starts afresh in the same process.
void ClearProgramEndRequest();

} // namespace lk
