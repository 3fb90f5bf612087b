/*
 * Signs a PDF by appending an update: the original bytes stay in front, and new or replaced
 * objects, a cross-reference table and a trailer follow. SignPdf opens the certificate file,
 * parses the input's tables into a PdfFile, finds the first page and builds the signature, its
 * visible box and the changed catalog and page. Byte ranges and signature depend on final offsets,
 * so both first get room of fixed width; the ranges are filled in, the bytes around the signature
 * are signed, and its hex goes into the gap. The output is written last, so an earlier failure
 * writes nothing.
 */
#include "platform/PdfSign.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QMap>
#include <QRegularExpression>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <zlib.h>

#include "platform/DataRoot.h"
#include "platform/DriveMap.h"
#include "platform/FileError.h"
#include "platform/FileRewrite.h"
#include "platform/RegularFile.h"

namespace kem {
namespace {

// Room for the DER signature in the placeholder (hex digits).
constexpr int kContentsHex = 32768;

// A leading slash marks a path of the host, used as it is; any other is a program path that
// HostPath translates.
QString FilePath(const QString& path) {
    return path.startsWith(QChar('/')) ? path : HostPath(path);
}

// A certificate or picture the settings name, read under its own name: beneath the data root through folders checked
// with no link followed (a link lying there in a shared folder, or put on
// the way, never leads to another user's file); outside it (the station's
// own choice) with no link at its last part.
std::optional<QByteArray> ReadUnderItsName(const QString& path) {
    // O_NONBLOCK keeps the open from waiting on a pipe without a writer, and O_NOCTTY keeps a
    // terminal from becoming the controlling one. The flag is dropped again once the file is known
    // to be a regular one.
    const int fd = OpenChecked(FilePath(path), O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    QFile f;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        // Set after the close, which may change errno itself. SignPdf reads errno to tell a
        // missing picture (ENOENT) from one that was refused.
        errno = ENODEV;  // not a file that is read
        return std::nullopt;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const QByteArray data = f.readAll();
    // readAll returns what it got before an error, so without this check a cut-off file would pass
    // as a whole one.
    if (f.error() != QFileDevice::NoError) {
        errno = EIO;
        return std::nullopt;
    }
    return data;
}

std::optional<QByteArray> ReadAll(const QString& path) { return ReadUnderItsName(path); }

// The parts of the file the update needs: where each object lies, the
// catalog and the information dictionary, the size and the last table.
struct PdfFile {
    QByteArray data;
    // Object number to the byte offset of its newest version.
    QHash<int, qint64> offsets;
    int size = 0;
    int root = 0;
    int info = 0;
    // Where the newest table begins; the update's trailer names it as /Prev.
    qint64 startxref = -1;
};

qint64 SkipSpace(const QByteArray& d, qint64 i) {
    while (i < d.size() && (d[i] == ' ' || d[i] == '\r' || d[i] == '\n' || d[i] == '\t' || d[i] == '\f')) ++i;
    return i;
}

QByteArray Token(const QByteArray& d, qint64& i) {
    i = SkipSpace(d, i);
    const qint64 b = i;
    while (i < d.size() && !QByteArrayView(" \r\n\t\f").contains(d[i])) ++i;
    return d.mid(b, i - b);
}

// Gives the object number of a reference: "/Root 12 0 R" gives 12. A key that is absent or holds
// no reference gives 0, which no object in use has.
int RefIn(const QByteArray& dict, const char* key) {
    const QRegularExpression re(QStringLiteral("/%1\\s+(\\d+)\\s+\\d+\\s+R").arg(QLatin1String(key)));
    const auto m = re.match(QString::fromLatin1(dict));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// Reads the cross-reference table at `at` and the ones before it; false
// when it is no classic table.
bool ReadXref(PdfFile& pdf, qint64 at, int depth = 0) {
    // The depth limit ends a chain of /Prev entries that leads back to itself.
    if (depth > 32 || at < 0 || at >= pdf.data.size()) return false;
    qint64 i = at;
    if (Token(pdf.data, i) != "xref") return false;
    // Each section is a start number and a count, then three tokens an entry: after "4 2" come the
    // entries of objects 4 and 5. The word "trailer" ends the table.
    for (;;) {
        const qint64 keep = i;
        const QByteArray first = Token(pdf.data, i);
        if (first == "trailer") break;
        bool ok1 = false, ok2 = false;
        const int start = first.toInt(&ok1);
        const int count = Token(pdf.data, i).toInt(&ok2);
        if (!ok1 || !ok2 || i >= pdf.data.size()) return false;
        for (int k = 0; k < count; ++k) {
            const qint64 off = Token(pdf.data, i).toLongLong();
            Token(pdf.data, i);
            const QByteArray type = Token(pdf.data, i);
            // Tables are read from the newest back, so the first offset seen for an object is the
            // current one and an older table must not replace it.
            if (type == "n" && !pdf.offsets.contains(start + k)) pdf.offsets.insert(start + k, off);
        }
        if (i == keep) return false;
    }
    const qint64 open = pdf.data.indexOf("<<", i);
    const qint64 close = pdf.data.indexOf("startxref", i);
    if (open < 0 || close < 0) return false;
    const QByteArray trailer = pdf.data.mid(open, close - open);
    // Only the newest trailer fills these; on the way back through /Prev, root is already set once
    // that trailer named one.
    if (pdf.root == 0) {
        pdf.root = RefIn(trailer, "Root");
        pdf.info = RefIn(trailer, "Info");
        const auto m = QRegularExpression(QStringLiteral("/Size\\s+(\\d+)")).match(QString::fromLatin1(trailer));
        pdf.size = m.hasMatch() ? m.captured(1).toInt() : 0;
    }
    const auto prev = QRegularExpression(QStringLiteral("/Prev\\s+(\\d+)")).match(QString::fromLatin1(trailer));
    return !prev.hasMatch() || ReadXref(pdf, prev.captured(1).toLongLong(), depth + 1);
}

std::optional<PdfFile> Parse(QByteArray data) {
    PdfFile pdf;
    pdf.data = std::move(data);
    if (!pdf.data.startsWith("%PDF-")) return std::nullopt;
    // A file updated before holds several of these words; the last one leads to the newest table.
    const qint64 sx = pdf.data.lastIndexOf("startxref");
    if (sx < 0) return std::nullopt;
    qint64 i = sx + 9;
    pdf.startxref = Token(pdf.data, i).toLongLong();
    // Root and size are both required: the catalog is rewritten, and new objects are numbered from
    // size.
    if (!ReadXref(pdf, pdf.startxref) || pdf.root == 0 || pdf.size == 0) return std::nullopt;
    return pdf;
}

// The body of object n (between "obj" and "endobj"), trimmed.
std::optional<QByteArray> Object(const PdfFile& pdf, int n) {
    const auto it = pdf.offsets.constFind(n);
    if (it == pdf.offsets.constEnd()) return std::nullopt;
    const qint64 obj = pdf.data.indexOf("obj", *it);
    const qint64 end = pdf.data.indexOf("endobj", obj);
    if (obj < 0 || end < 0) return std::nullopt;
    return pdf.data.mid(obj + 3, end - obj - 3).trimmed();
}

// Adds entries right after the opening "<<" of a dictionary.
QByteArray AddToDict(const QByteArray& dict, const QByteArray& entries) {
    // The entries go first in the outermost dictionary: "<< /Type /Page >>" becomes "<<", a new
    // line, the entries, then " /Type /Page >>". Text without "<<" comes back unchanged.
    QByteArray d = dict;
    const qint64 open = d.indexOf("<<");
    if (open < 0) return d;
    d.insert(open + 2, "\n" + entries);
    return d;
}

// Fixed notation with two decimals, because PDF numbers have no exponent form: 28.3465 gives
// "28.35".
QByteArray Num(double v) { return QByteArray::number(v, 'f', 2); }

QByteArray Deflate(const QByteArray& raw) {
    // compressBound gives the worst-case length for the buffer; compress2 then puts the true
    // length into size, and the buffer is cut to it.
    uLongf size = compressBound(uLong(raw.size()));
    QByteArray out(qsizetype(size), '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.constData()),
                  uLong(raw.size()), 9) != Z_OK)
        return {};
    out.resize(qsizetype(size));
    return out;
}

struct OpenSslFree {
    void operator()(BIO* p) const { BIO_free(p); }
    void operator()(PKCS12* p) const { PKCS12_free(p); }
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    // Frees the certificates in the stack along with the stack itself.
    void operator()(STACK_OF(X509) * p) const { sk_X509_pop_free(p, X509_free); }
    void operator()(CMS_ContentInfo* p) const { CMS_ContentInfo_free(p); }
};
template <class T> using Owned = std::unique_ptr<T, OpenSslFree>;

// The key, the certificate and the chain of a PKCS#12 file opened with its
// password.
struct Signer {
    Owned<EVP_PKEY> key;
    Owned<X509> cert;
    Owned<STACK_OF(X509)> ca;
};

int OpenSigner(const QString& certificateFile, const QString& password, Signer& s) {
    const auto p12Bytes = ReadAll(certificateFile);
    if (!p12Bytes || p12Bytes->isEmpty()) return kPdfSignNoCertificate;
    // The memory BIO reads p12Bytes in place without copying, so the array must outlive it.
    Owned<BIO> p12Bio(BIO_new_mem_buf(p12Bytes->constData(), int(p12Bytes->size())));
    Owned<PKCS12> p12(d2i_PKCS12_bio(p12Bio.get(), nullptr));
    if (!p12) {
        ERR_clear_error();
        return kPdfSignBadCertificate;
    }
    EVP_PKEY* keyRaw = nullptr;
    X509* certRaw = nullptr;
    STACK_OF(X509)* caRaw = nullptr;
    const QByteArray pass = password.toUtf8();
    const int parsed = PKCS12_parse(p12.get(), pass.constData(), &keyRaw, &certRaw, &caRaw);
    // Ownership is taken before the result is checked, so whatever was handed out is freed on the
    // failing path too. The chain may be null when the file holds no further certificates.
    s.key.reset(keyRaw);
    s.cert.reset(certRaw);
    s.ca.reset(caRaw);
    // Empties this thread's OpenSSL error queue, so that a wrong password is not reported by some
    // later call.
    ERR_clear_error();
    if (parsed != 1 || !s.key || !s.cert) return kPdfSignBadCertificate;
    return kPdfSignOk;
}

} // namespace

// Runs the same opening step as SignPdf and returns its code; the key is freed on return.
int CheckSigningCertificate(const QString& certificateFile, const QString& password) {
    Signer s;
    return OpenSigner(certificateFile, password, s);
}

int SignPdf(const PdfSignRequest& r, WrittenFile* signedCopy) {
    // Reset at once, so a failed run does not leave the record of an earlier file with the caller.
    if (signedCopy) *signedCopy = {};
    // The certificate first: a wrong password leaves everything untouched.
    Signer signer;
    if (const int opened = OpenSigner(r.certificateFile, r.password, signer); opened != kPdfSignOk) return opened;
    const Owned<EVP_PKEY>& key = signer.key;
    const Owned<X509>& cert = signer.cert;
    const Owned<STACK_OF(X509)>& ca = signer.ca;

    // The bytes this station wrote, and only those: a file another user put
    // under the name since (a rename over it, a write into it) is no
    // document of hers to sign.
    const auto input = ReadBackWrittenBytes(r.input);
    if (!input) return errno == ESTALE ? kPdfSignNotAsWritten : kPdfSignBadInput;
    auto parsedPdf = Parse(*input);
    if (!parsedPdf) return kPdfSignBadInput;
    PdfFile& pdf = *parsedPdf;

    // The first page, under the catalog's page tree.
    const auto catalog = Object(pdf, pdf.root);
    // A second /AcroForm entry cannot be added beside an existing one, so a document with a form
    // is refused, and so is one this method has already signed.
    if (!catalog || catalog->contains("/AcroForm")) return kPdfSignBadInput;
    int node = RefIn(*catalog, "Pages");
    std::optional<QByteArray> page;
    int pageNo = 0;
    QByteArray mediaBox;
    static const QRegularExpression mediaRe(QStringLiteral("/MediaBox\\s*\\[([^\\]]*)\\]"));
    static const QRegularExpression kidRe(QStringLiteral("/Kids\\s*\\[\\s*(\\d+)\\s+\\d+\\s+R"));
    // Follows the first kid from the tree's root down to a node that is not /Pages. The limit of
    // 32 levels ends a tree that loops.
    for (int depth = 0; depth < 32 && node > 0; ++depth) {
        const auto body = Object(pdf, node);
        if (!body) return kPdfSignBadInput;
        const auto mb = mediaRe.match(QString::fromLatin1(*body));
        // A page may inherit its box from a node above, so the last one seen, nearest the page,
        // wins.
        if (mb.hasMatch()) mediaBox = mb.captured(1).toLatin1();
        if (!QRegularExpression(QStringLiteral("/Type\\s*/Pages\\b")).match(QString::fromLatin1(*body)).hasMatch()) {
            page = body;
            pageNo = node;
            break;
        }
        const auto kid = kidRe.match(QString::fromLatin1(*body));
        node = kid.hasMatch() ? kid.captured(1).toInt() : 0;
    }
    if (!page) return kPdfSignBadInput;
    const QList<QByteArray> box = mediaBox.simplified().split(' ');
    // Only the left and the top edge are needed; without a box of four numbers they are 0 and 842
    // points.
    const double x0 = box.size() == 4 ? box[0].toDouble() : 0, y1 = box.size() == 4 ? box[3].toDouble() : 842;

    // The new objects: signature, widget, appearance, picture.
    const int sig = pdf.size, widget = sig + 1, appearance = sig + 2, image = sig + 3;
    int nextNumber = sig + 3;
    const double cm = 72.0 / 2.54;
    const double w = r.widthCm * cm, h = r.heightCm * cm;
    // PDF coordinates grow upwards while topCm counts down from the page's top: 2 cm under a top
    // of 842 gives 842 - 56.69 = 785.31.
    const double left = x0 + r.leftCm * cm, top = y1 - r.topCm * cm;
    QMap<int, QByteArray> objects;

    QByteArray content = "q\n";
    QImage stamp;
    if (!r.stampPicture.isEmpty()) {
        // A picture that is not there leaves the box's frame; one there
        // that was not read (a link another user put in its place) is no
        // signature made without it.
        if (const auto bytes = ReadAll(r.stampPicture)) stamp = QImage::fromData(*bytes);
        else if (errno != ENOENT) return kPdfSignBadStamp;
    }
    if (!stamp.isNull()) {
        // At 150 pixels to the inch, kept in proportion and centred in the box.
        QImage fit = stamp.scaled(QSize(int(w / 72 * 150), int(h / 72 * 150)), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_RGB888);
        QByteArray raw;
        raw.reserve(fit.width() * fit.height() * 3);
        // Copied row by row because QImage pads each row to a multiple of four bytes: 295 pixels
        // take 885 bytes but are stored as 888, and the padding must not reach the PDF.
        for (int y = 0; y < fit.height(); ++y)
            raw.append(reinterpret_cast<const char*>(fit.constScanLine(y)), fit.width() * 3);
        const QByteArray packed = Deflate(raw);
        // Pixels back to points: a box 5 cm wide is 141.73 points, which gives 295 pixels and so
        // 141.6 points.
        const double iw = fit.width() * 72.0 / 150, ih = fit.height() * 72.0 / 150;
        objects.insert(image, "<<\n/Type /XObject\n/Subtype /Image\n/Width " + QByteArray::number(fit.width()) +
                                  "\n/Height " + QByteArray::number(fit.height()) +
                                  "\n/ColorSpace /DeviceRGB\n/BitsPerComponent 8\n/Filter /FlateDecode\n/Length " +
                                  QByteArray::number(packed.size()) + "\n>>\nstream\n" + packed + "\nendstream");
        content += "q " + Num(iw) + " 0 0 " + Num(ih) + " " + Num((w - iw) / 2) + " " + Num((h - ih) / 2) +
                   " cm /Im0 Do Q\n";
        nextNumber = image + 1;
    }
    // The stroke lies half on each side of its path, so the rectangle is inset by half of 0.75,
    // rounded to 0.38, to keep the frame inside the box. The last Q closes the q that opened the
    // content.
    content += "0 0 0 RG 0.75 w 0.38 0.38 " + Num(w - 0.75) + " " + Num(h - 0.75) + " re S\nQ\n";
    const QByteArray resources = stamp.isNull() ? QByteArray("<< >>")
                                                : "<< /XObject << /Im0 " + QByteArray::number(image) + " 0 R >> >>";
    objects.insert(appearance, "<<\n/Type /XObject\n/Subtype /Form\n/BBox [0 0 " + Num(w) + " " + Num(h) +
                                   "]\n/Resources " + resources + "\n/Length " + QByteArray::number(content.size()) +
                                   "\n>>\nstream\n" + content + "endstream");
    // Ten digits, as wide as the padded numbers that replace it later, so filling them in moves no
    // offset.
    const QByteArray placeholder = "0000000000";
    QByteArray sigDict = "<<\n/Type /Sig\n/Filter /Adobe.PPKLite\n/SubFilter /ETSI.CAdES.detached\n/ByteRange [0 " +
                         placeholder + " " + placeholder + " " + placeholder + "]\n/Contents <" +
                         QByteArray(kContentsHex, '0') + ">\n/M (D:" +
                         QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + "Z)\n";
    // The reason as UTF-16BE text.
    if (!r.reason.isEmpty()) {
        QByteArray be;
        for (QChar c : r.reason) {
            be.append(char(c.unicode() >> 8));
            be.append(char(c.unicode() & 0xFF));
        }
        // FEFF is the byte-order mark that tells a reader the text is UTF-16BE; the letter א
        // (U+05D0) becomes 05D0.
        sigDict += "/Reason <FEFF" + be.toHex().toUpper() + ">\n";
    }
    sigDict += ">>";
    objects.insert(sig, sigDict);
    // /Rect runs from the lower left to the upper right corner, hence top - h before top.
    objects.insert(widget, "<<\n/Type /Annot\n/Subtype /Widget\n/FT /Sig\n/T (Signature1)\n/F 132\n/Rect [" +
                               Num(left) + " " + Num(top - h) + " " + Num(left + w) + " " + Num(top) + "]\n/V " +
                               QByteArray::number(sig) + " 0 R\n/P " + QByteArray::number(pageNo) +
                               " 0 R\n/AP << /N " + QByteArray::number(appearance) + " 0 R >>\n>>");
    const QByteArray widgetRef = QByteArray::number(widget) + " 0 R";
    // Written under the catalog's own number, so the new table's entry replaces the old version,
    // which stays in the file unused. The page or its annotation array is replaced in the same way
    // below.
    objects.insert(pdf.root, AddToDict(*catalog, "/AcroForm << /Fields [" + widgetRef + "] /SigFlags 3 >>"));
    // The page's annotations: its own array object, an array in the page, or a new one.
    const int annots = RefIn(*page, "Annots");
    if (annots > 0) {
        const auto arr = Object(pdf, annots);
        // An annotation object that is not a plain array cannot take the new reference, so the
        // document is refused.
        if (!arr || !arr->startsWith('[')) return kPdfSignBadInput;
        QByteArray a = *arr;
        a.insert(a.lastIndexOf(']'), " " + widgetRef + " ");
        objects.insert(annots, a);
    } else if (const qint64 at = page->indexOf("/Annots"); at >= 0) {
        QByteArray p = *page;
        const qint64 close = p.indexOf(']', at);
        if (close < 0) return kPdfSignBadInput;
        p.insert(close, " " + widgetRef + " ");
        objects.insert(pageNo, p);
    } else {
        objects.insert(pageNo, AddToDict(*page, "/Annots [" + widgetRef + "]"));
    }

    // The update.
    QByteArray out = pdf.data;
    // The original bytes are only added to, which keeps the offsets in the older tables valid.
    if (!out.endsWith('\n')) out += '\n';
    QMap<int, qint64> at;
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        // The offset is noted before the object is appended, so it points at the object's number.
        at.insert(it.key(), out.size());
        out += QByteArray::number(it.key()) + " 0 obj\n" + it.value() + "\nendobj\n";
    }
    const qint64 xref = out.size();
    out += "xref\n";
    // Each object gets a section of its own, since the numbers need not be consecutive. An entry
    // must be exactly 20 bytes: ten digits, a space, five digits, a space, the letter n, CR and
    // LF.
    for (auto it = at.cbegin(); it != at.cend(); ++it)
        out += QByteArray::number(it.key()) + " 1\n" + QByteArray::number(it.value()).rightJustified(10, '0') +
               " 00000 n\r\n";
    out += "trailer\n<<\n/Size " + QByteArray::number(std::max(nextNumber, pdf.size)) + "\n/Root " +
           QByteArray::number(pdf.root) + " 0 R\n";
    if (pdf.info > 0) out += "/Info " + QByteArray::number(pdf.info) + " 0 R\n";
    // /Prev links to the table the input ended with, where readers find the objects that were not
    // changed.
    out += "/Prev " + QByteArray::number(pdf.startxref) + "\n>>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";

    // The byte ranges around the signature's hex string.
    const qint64 sigAt = at.value(sig);
    // Ten characters on from the match is the "<" itself; contentsEnd lies just past the closing
    // ">". Both brackets are therefore left out of the signed ranges.
    const qint64 contentsStart = out.indexOf("/Contents <", sigAt) + 10;
    const qint64 contentsEnd = contentsStart + kContentsHex + 2;
    const qint64 rangeAt = out.indexOf("/ByteRange [0 ", sigAt) + 14;
    // The first range starts at 0. With contentsStart at 50000 the numbers are 50000 for its
    // length, 82770 for the start of the second range, and the bytes left after that.
    const QByteArray ranges = QByteArray::number(contentsStart).rightJustified(10, '0') + " " +
                              QByteArray::number(contentsEnd).rightJustified(10, '0') + " " +
                              QByteArray::number(out.size() - contentsEnd).rightJustified(10, '0');
    out.replace(rangeAt, ranges.size(), ranges);

    // Taken only after the ranges are in place, because they are part of the signed bytes;
    // changing anything here later, outside the gap, would break the signature.
    QByteArray signedBytes = out.left(contentsStart) + out.mid(contentsEnd);
    Owned<BIO> data(BIO_new_mem_buf(signedBytes.constData(), int(signedBytes.size())));
    // Detached leaves the document out of the signature, and binary keeps line ends from being
    // translated, so the digest covers exactly these bytes.
    Owned<CMS_ContentInfo> cms(
        CMS_sign(cert.get(), key.get(), ca.get(), data.get(), CMS_DETACHED | CMS_BINARY | CMS_CADES | CMS_NOSMIMECAP));
    if (!cms) {
        ERR_clear_error();
        return kPdfSignFailed;
    }
    // A null pointer makes OpenSSL allocate the buffer, which OPENSSL_free must then release.
    unsigned char* der = nullptr;
    const int derLength = i2d_CMS_ContentInfo(cms.get(), &der);
    if (derLength <= 0) return kPdfSignFailed;
    const QByteArray hex = QByteArray(reinterpret_cast<const char*>(der), derLength).toHex().toUpper();
    OPENSSL_free(der);
    // The room holds 32768 digits, or 16384 bytes of DER; a long certificate chain may exceed it,
    // and a longer text would overwrite what follows.
    if (hex.size() > kContentsHex) return kPdfSignFailed;
    // The +1 steps over the "<". Digits not used stay zero, so the string keeps its length and the
    // ranges stay true.
    out.replace(contentsStart + 1, hex.size(), hex);

    // Put in place of whatever lies under the name (a link there is never
    // written through), with the folder's sharing: the business folder's
    // PDFs are every station's.
    try {
        const WrittenFile made = WriteFileAtomically(r.output, out);
        // Filled in only after the write succeeded.
        if (signedCopy) *signedCopy = made;
    } catch (const FileError&) {
        return kPdfSignWriteFailed;
    }
    return kPdfSignOk;
}

} // namespace kem
