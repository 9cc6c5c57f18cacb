#pragma once
// `rollbank journal ...`: lists, shows, exports and plays back the games of
// the journal.
namespace rb::journal {

// argv[0] is "journal". Returns the process exit status.
int runJournalCommand(int argc, char** argv, const char* version);

}  // namespace rb::journal
