// Keyed access to one profile (INI) file for the design-file commands.
#pragma once

#include "ProfileFile.h"

#include <QString>

#include <array>
#include <optional>
#include <string>

// Holds a path; every read and write goes to the file at once (except inside
// a batch, below). The boolean result of the four access operations is true
// exactly when the path is not empty: an empty path does nothing, returns
// false and leaves the out-values untouched. Missing files, sections and keys
// read as 0 and the empty text. A write that fails still returns true, so
// callers that must know ask WriteFailed().
class CIni {
public:
    explicit CIni(const QString& path);

    // Replaces the path; clears WriteFailed() and drops an open batch unwritten.
    void SetFileName(const QString& path);

    // value := the integer of section/key, 0 when missing.
    bool ReadInt(const std::string& section, const std::string& key, int& value);
    // value := the text of section/key, cut to 1023 bytes and at its first
    // zero byte; empty when missing.
    bool ReadString(const std::string& section, const std::string& key, std::string& value);
    // Writes the decimal text of value ("-5", "0").
    bool WriteInt(const std::string& section, const std::string& key, int value);
    // Writes "key=value" into section, creating the file, section or key as
    // needed and leaving every other line as it was. An empty value keeps the
    // key with nothing after "=".
    bool WriteString(const std::string& section, const std::string& key, const std::string& value);

    // True when a write since construction or the last SetFileName failed:
    // the file could not be read or replaced, or a name or value was refused
    // (see ProfileDocument::SetValue).
    bool WriteFailed() const { return writeFailed_; }
    // Why the last failed write or EndBatch failed, as one line of plain
    // English ("the disk is full"); empty when nothing failed since
    // construction or the last SetFileName.
    const QString& LastError() const { return lastError_; }

    // Collects the writes up to EndBatch in memory, on top of the file as it
    // is now, so that EndBatch replaces the file once and atomically. Reads in
    // between see the pending values. Does nothing with an empty path or when
    // a batch is open already.
    void BeginBatch();
    // Writes the collected values, all or none. Returns true when the file now
    // holds them (also when nothing was written in the batch). Returns false,
    // leaving the file as it was, when no batch was open, when the file could
    // not be read at BeginBatch, when a write in the batch was refused, or
    // when the file cannot be replaced now; all but the first also set
    // WriteFailed(). A batch that is never ended writes nothing.
    bool EndBatch();

private:
    static constexpr size_t kReadBufferSize = 1024;

    QString fileName_;
    std::array<char, kReadBufferSize> readBuffer_{};
    bool writeFailed_ = false;
    QString lastError_;

    void fail(const QString& reason);

    struct Batch {
        ProfileDocument document;
        bool unreadable = false; // the file existed but could not be read
        bool written = false;    // any write attempted
        bool failed = false;     // a write was refused
        QString reason;          // why, for the first of the two above
    };
    std::optional<Batch> batch_;
};
