/*
 * Reads and writes keys of one INI file, either straight through to the file on each call or,
 * between BeginBatch and EndBatch, against a document held in memory that is loaded once and saved
 * once. An open batch takes every read and write, so reads see the pending values. Every failure
 * goes through fail, which latches writeFailed_ and keeps the latest reason until SetFileName
 * clears both.
 */
#include "Cini.h"

#include <algorithm>

CIni::CIni(const QString& path)
{
    SetFileName(path);
    readBuffer_.fill('\0');
}

void CIni::SetFileName(const QString& path)
{
    fileName_ = path;
    writeFailed_ = false;
    lastError_.clear();
    // Dropping the batch discards its pending writes unsaved, since they were collected on top of
    // the old file.
    batch_.reset();
}

void CIni::fail(const QString& reason)
{
    writeFailed_ = true;
    lastError_ = reason;
}

bool CIni::ReadInt(const std::string& section, const std::string& key, int& value)
{
    if (fileName_.isEmpty())
        return false;
    // Inside a batch the value comes from the pending document, so a key written earlier in the
    // batch reads back before it is saved.
    value = batch_ ? batch_->document.GetInt(section, key, 0)
                   : GetProfileInt(section, key, 0, fileName_);
    return true;
}

bool CIni::ReadString(const std::string& section, const std::string& key, std::string& value)
{
    if (fileName_.isEmpty())
        return false;
    const std::string text = batch_
                                 ? batch_->document.GetString(section, key, "", kReadBufferSize)
                                 : GetProfileString(section, key, "", kReadBufferSize, fileName_);
    // The text passes through the zero-terminated buffer, which also ends it
    // at a zero byte inside the value.
    const size_t size = std::min(text.size(), kReadBufferSize - 1);
    // One byte is kept for the terminator: a 2000-byte text copies 1023 bytes and puts the zero at
    // index 1023.
    std::copy_n(text.data(), size, readBuffer_.data());
    readBuffer_[size] = '\0';
    value.assign(readBuffer_.data());
    return true;
}

bool CIni::WriteInt(const std::string& section, const std::string& key, int value)
{
    return WriteString(section, key, std::to_string(value));
}

bool CIni::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    if (fileName_.isEmpty())
        return false;
    QString reason;
    bool ok;
    if (batch_) {
        ok = batch_->document.SetValue(section, key, value, &reason);
        // Set even when SetValue refuses, so EndBatch reports the refusal instead of treating the
        // batch as untouched.
        batch_->written = true;
        if (!ok && !batch_->failed) {
            batch_->failed = true;
            // Only the first refusal's reason is kept, and a load failure's reason from BeginBatch
            // is never replaced.
            if (!batch_->unreadable)
                batch_->reason = reason;
        }
    } else {
        ok = WriteProfileString(section, key, value, fileName_, &reason);
    }
    if (!ok)
        fail(reason);
    // True despite a failed write; callers learn of it only through WriteFailed and LastError.
    return true;
}

void CIni::BeginBatch()
{
    if (fileName_.isEmpty() || batch_)
        return;
    Batch batch;
    // Only the Unreadable outcome marks the batch; any other outcome starts the batch from the
    // document as loaded.
    batch.unreadable =
        LoadProfileDocument(fileName_, &batch.document, &batch.reason) == ProfileLoad::Unreadable;
    batch_ = std::move(batch);
}

bool CIni::EndBatch()
{
    if (!batch_)
        return false;
    // Moved out and reset before saving, so a failed save leaves no open batch behind.
    const Batch batch = std::move(*batch_);
    batch_.reset();
    if (!batch.written)
        return true;
    // All or nothing: a file holding only part of a design would be taken
    // for the whole of it.
    if (batch.unreadable || batch.failed) {
        // A file that could not be read is never saved over, so its content is not replaced by the
        // batch's partial view of it.
        fail(batch.reason);
        return false;
    }
    QString reason;
    if (!SaveProfileDocument(fileName_, batch.document, &reason)) {
        fail(reason);
        return false;
    }
    return true;
}
