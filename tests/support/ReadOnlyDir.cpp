#include "ReadOnlyDir.h"

#include <QFile>

#include <cstdlib>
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
    // Back to root; should that ever fail, every later test would run
    // without it and fail in confusing ways, so stop here.
    if (droppedPrivileges_ && ::seteuid(0) != 0)
        std::abort();
    if (readOnly_)
        ::chmod(QFile::encodeName(dir_.path()).constData(), 0700);
}
