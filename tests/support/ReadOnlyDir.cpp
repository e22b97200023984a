#include "ReadOnlyDir.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr uid_t kNobody = 65534;
}

ReadOnlyDir::ReadOnlyDir() = default;

bool ReadOnlyDir::makeReadOnly()
{
    const QByteArray dir = QFile::encodeName(dir_.path());
    // World-readable so that "nobody" can still read the files inside.
    if (::chmod(dir.constData(), 0555) != 0)
        return false;
    readOnly_ = true;
    if (::geteuid() == 0) {
        if (::seteuid(kNobody) != 0)
            return false;
        droppedPrivileges_ = true;
    }
    return ::eaccess(dir.constData(), W_OK) != 0;
}

ReadOnlyDir::~ReadOnlyDir()
{
    if (droppedPrivileges_)
        (void)::seteuid(0);
    if (readOnly_)
        ::chmod(QFile::encodeName(dir_.path()).constData(), 0700);
}
