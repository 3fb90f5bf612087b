/*
 * Feeds what a library writes into a FileRewrite, holding a write's FileError as a number until
 * commit() throws it.
 */
#include "platform/RewriteDevice.h"

namespace kem {

RewriteDevice::RewriteDevice(const QString& target, int mode, int group)
    : name_(target), rewrite_(target, QString(), mode, group) {
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

RewriteDevice::~RewriteDevice() {
    if (isOpen()) QIODevice::close();
}

qint64 RewriteDevice::writeData(const char* data, qint64 size) {
    // After one failed write all later ones fail too, so no bytes follow a gap.
    if (error_) return -1;
    try {
        rewrite_.write(data, qsizetype(size));
    } catch (const FileError& e) {
        error_ = e.number();
        return -1;
    }
    return size;
}

WrittenFile RewriteDevice::commit() {
    // Thrown before rewrite_.commit(), so a cut-short file never replaces the target.
    if (error_) throw FileError(error_, name_);
    WrittenFile file = rewrite_.commit();
    QIODevice::close();
    return file;
}

} // namespace kem
