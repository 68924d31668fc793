#pragma once
// The system's reason why a file could not be written, kept for the message of a failed save.

#include <QString>

// While a scope is alive, every write-side failure on this thread (a file not created or opened for writing,
// a write, flush, close, sync or rename that fails) records its errno in the innermost scope; the last one
// stays. Reads record nothing. 0: no reason was recorded.
class CFileErrorScope {
public:
    CFileErrorScope();
    ~CFileErrorScope();
    CFileErrorScope(const CFileErrorScope&) = delete;
    CFileErrorScope& operator=(const CFileErrorScope&) = delete;

    int Error() const { return error; }

private:
    friend void NoteFileError(int error);
    int error = 0;
    CFileErrorScope* outer = nullptr;
};

// Records error (an errno value; 0 is ignored) in the thread's innermost scope, if there is one.
void NoteFileError(int error);

// A sentence naming the reason of an errno value of a failed write; empty for 0.
QString FileErrorText(int error);
