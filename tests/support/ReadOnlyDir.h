// A directory that the test process cannot write into, also when tests run as root.
#pragma once

#include <QString>
#include <QTemporaryDir>

// Makes a temporary directory read-only for the lifetime of the object. Root
// ignores permission bits, so under root the object also drops the effective
// user id to "nobody" until it is destroyed. Files may be created in the
// directory before makeReadOnly() is called.
class ReadOnlyDir {
public:
    ReadOnlyDir();
    ~ReadOnlyDir();
    ReadOnlyDir(const ReadOnlyDir&) = delete;
    ReadOnlyDir& operator=(const ReadOnlyDir&) = delete;

    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }
    // Returns false if the directory could not be made unwritable.
    bool makeReadOnly();

private:
    QTemporaryDir dir_;
    bool droppedPrivileges_ = false;
    bool readOnly_ = false;
};
