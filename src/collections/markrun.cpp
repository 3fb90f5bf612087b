#include "collections/markrun.h"

#include <algorithm>
#include <cstring>

#include "collections/CollectionsForm.h"
#include "issuing/mdlMismachim.h"
#include "platform/Interaction.h"
#include "platform/cp1255.h"
#include "shared/globals.h"
#include "shared/runmark.h"

namespace kem {

QString IskaListMarkPath() { return gMismachPath + QStringLiteral("hir.sim"); }
QString KbzListMarkPath() { return gMismachPath + QStringLiteral("kdr.sim"); }
QString KupaListMarkPath() { return gMismachPath + QStringLiteral("tna.sim"); }

ListMarks IskaListMarks() {
    OpenFileHir();
    OpenFileHim();
    return {IskaListMarkPath(), QStringLiteral("list-marks-iska"), {&gHirFile, &gHimFile}};
}

ListMarks KbzListMarks() {
    OpenFileKdr();
    OpenFileKdm();
    return {KbzListMarkPath(), QStringLiteral("list-marks-kbz"), {&gKdrFile, &gKdmFile}};
}

ListMarks KupaListMarks() {
    OpenFileTna();
    return {KupaListMarkPath(), QStringLiteral("list-marks-kupa"), {&gTnaFile}};
}

namespace {

using Change = MarkRun::Change;
using Field = MarkRun::Field;
using Left = MarkRun::Left;

// ---- An item of the mark: one write -----------------------------------------------------

#pragma pack(push, 1)
struct ItemHead {
    std::int32_t file;
    std::int32_t n;
    std::int32_t unit;
    std::int32_t fields;
};
struct FieldHead {
    std::int32_t offset;
    std::int32_t length;  // followed by the bytes before, then the bytes after
};
#pragma pack(pop)

QByteArray Encode(const Change& c) {
    const ItemHead h{c.file, c.n, c.unit, std::int32_t(c.fields.size())};
    QByteArray item(reinterpret_cast<const char*>(&h), qsizetype(sizeof h));
    for (const Field& f : c.fields) {
        const FieldHead fh{f.offset, std::int32_t(f.before.size())};
        item += QByteArray(reinterpret_cast<const char*>(&fh), qsizetype(sizeof fh)) + f.before + f.after;
    }
    return item;
}

// False for an item not of this form (or not of one of `files`).
bool Decode(const QByteArray& item, const std::vector<RecordFile*>& files, Change& c) {
    if (item.size() < qsizetype(sizeof(ItemHead))) return false;
    ItemHead h{};
    std::memcpy(&h, item.constData(), sizeof h);
    if (h.file < 0 || h.file >= int(files.size()) || h.n < 1 || h.fields < 0) return false;
    c = Change{h.file, h.n, h.unit, {}};
    const int length = files[std::size_t(h.file)]->recordLength();
    qsizetype at = qsizetype(sizeof h);
    for (std::int32_t i = 0; i < h.fields; ++i) {
        if (item.size() - at < qsizetype(sizeof(FieldHead))) return false;
        FieldHead fh{};
        std::memcpy(&fh, item.constData() + at, sizeof fh);
        at += qsizetype(sizeof fh);
        if (fh.offset < 0 || fh.length <= 0 || fh.offset + fh.length > length || item.size() - at < 2 * fh.length)
            return false;
        c.fields.push_back({fh.offset, item.mid(at, fh.length), item.mid(at + fh.length, fh.length)});
        at += 2 * qsizetype(fh.length);
    }
    return at == item.size();
}

// The fields in which `after` differs from `before` (runs of bytes a few
// bytes apart taken as one).
std::vector<Field> Differences(const QByteArray& before, const QByteArray& after) {
    std::vector<Field> fields;
    const qsizetype size = before.size();
    for (qsizetype i = 0; i < size;) {
        if (before[i] == after[i]) {
            ++i;
            continue;
        }
        qsizetype end = i + 1, same = 0;
        for (qsizetype j = end; j < size && same < 8; ++j) {
            if (before[j] == after[j]) {
                ++same;
            } else {
                same = 0;
                end = j + 1;
            }
        }
        fields.push_back({int(i), before.mid(i, end - i), after.mid(i, end - i)});
        i = end;
    }
    return fields;
}

bool FieldsHold(const QByteArray& rec, const Change& c, bool after) {
    return std::all_of(c.fields.begin(), c.fields.end(), [&](const Field& f) {
        return rec.mid(f.offset, f.before.size()) == (after ? f.after : f.before);
    });
}

enum class Put { Written, Already, Changed };

// Writes the change forward (what it found to what it sets) or back, on
// record n as it is now (the file's lock held): only where its fields hold
// what they held before that step; fields of the record it does not set
// keep what they hold. Throws FileError.
Put Apply(RecordFile& file, const Change& c, bool forward) {
    RecordFileLock lock(file);
    QByteArray rec(file.recordLength(), '\0');
    file.read(c.n, rec.data());
    if (FieldsHold(rec, c, forward)) return Put::Already;
    if (!FieldsHold(rec, c, !forward)) return Put::Changed;
    for (const Field& f : c.fields) {
        const QByteArray& to = forward ? f.after : f.before;
        std::memcpy(rec.data() + f.offset, to.constData(), std::size_t(to.size()));
    }
    file.write(c.n, static_cast<const void*>(rec.constData()));
    return Put::Written;
}

// Whether record n holds what the change writes forward: only read.
bool Holds(const RecordFile& file, const Change& c) {
    QByteArray rec(file.recordLength(), '\0');
    file.read(c.n, rec.data());
    return FieldsHold(rec, c, true);
}

// Files of `files` by index, each once.
void Note(std::vector<int>& touched, int file) {
    if (std::find(touched.begin(), touched.end(), file) == touched.end()) touched.push_back(file);
}

// Puts back changes[0, end), unit by unit from the last on; once a unit
// cannot be put back whole (a record of it changed by another station, or
// its read or write failing), what of it was put back is made again as the
// click made it, and it and everything before it keep their marks: what
// stays is the start of the run, as a confirm stopped after that unit would
// have left it, each receipt with its lines. Gives the records kept;
// `written` gets the records written.
std::vector<Left> PutBack(const std::vector<Change>& changes, std::size_t end, const std::vector<RecordFile*>& files,
                          std::vector<std::pair<int, std::int32_t>>& written, bool* diskError = nullptr) noexcept {
    const auto put = [&](const Change& c, bool forward) {
        try {
            const Put p = Apply(*files[std::size_t(c.file)], c, forward);
            if (p == Put::Written) written.emplace_back(c.file, c.n);
            return p != Put::Changed;
        } catch (...) {
            if (diskError) *diskError = true;
            return false;
        }
    };
    end = std::min(end, changes.size());
    while (end > 0) {
        std::size_t begin = end;
        while (begin > 0 && changes[begin - 1].unit == changes[end - 1].unit) --begin;
        std::size_t at = end;
        for (; at > begin; --at)
            if (!put(changes[at - 1], false)) break;
        if (at == begin) {
            end = begin;
            continue;
        }
        for (std::size_t j = at; j < end; ++j) put(changes[j], true);
        break;
    }
    std::vector<Left> left;
    for (std::size_t j = end; j-- > 0;) left.push_back({files[std::size_t(changes[j].file)], changes[j].n});
    return left;
}

// Flushes the files of the records written; those of a file whose flush
// fails are added to `left`.
void SyncWritten(const std::vector<std::pair<int, std::int32_t>>& written, const std::vector<RecordFile*>& files,
                 std::vector<Left>& left) noexcept {
    std::vector<int> touched;
    for (const auto& w : written) Note(touched, w.first);
    for (int f : touched) {
        try {
            files[std::size_t(f)]->sync();
        } catch (...) {
            // Not on the disk: what was written there is not known to be.
            for (const auto& [file, n] : written)
                if (file == f) left.push_back({files[std::size_t(f)], n});
        }
    }
}

// The locks of a mark's files, in their order, held for the object's life.
class FilesLock {
public:
    explicit FilesLock(const std::vector<RecordFile*>& files) {
        try {
            for (RecordFile* f : files) {
                f->lock();
                held_.push_back(f);
            }
        } catch (...) {
            release();
            throw;
        }
    }
    ~FilesLock() { release(); }
    void release() noexcept {
        for (auto f = held_.rbegin(); f != held_.rend(); ++f) (*f)->unlock();
        held_.clear();
    }
    FilesLock(const FilesLock&) = delete;
    FilesLock& operator=(const FilesLock&) = delete;

private:
    std::vector<RecordFile*> held_;
};

} // namespace

// ---- The run of a confirm ------------------------------------------------------------------

MarkRun::MarkRun(ListMarks marks) : marks_(std::move(marks)) {}

MarkRun::~MarkRun() {
    if (!done_) (void)takeBack();
    unlockAll();
}

void MarkRun::unlockAll() noexcept {
    if (!locked_) return;
    for (auto f = marks_.files.rbegin(); f != marks_.files.rend(); ++f) (*f)->unlock();
    locked_ = false;
}

int MarkRun::fileIndex(const RecordFile& file) const {
    for (std::size_t i = 0; i < marks_.files.size(); ++i)
        if (marks_.files[i] == &file) return int(i);
    throw FileError(kErrBadFileName, file.path() + QStringLiteral(" (not of ") + marks_.path + QStringLiteral(")"));
}

void MarkRun::lockAll() {
    if (locked_) return;
    std::size_t taken = 0;
    try {
        for (; taken < marks_.files.size(); ++taken) marks_.files[taken]->lock();
    } catch (...) {
        while (taken-- > 0) marks_.files[taken]->unlock();
        throw;
    }
    locked_ = true;
    if (looked_) return;
    looked_ = true;
    // Under the locks of what the mark speaks for, before anything is worked
    // out: a confirm left unfinished there (its station ended meanwhile) is
    // settled first, never written over; this confirm then writes nothing.
    std::optional<StoppedMarks> stopped;
    try {
        stopped = SettleStoppedMarks(marks_);
    } catch (...) {
        unlockAll();
        done_ = true;
        throw;
    }
    if (stopped && !stopped->whole) {
        unlockAll();
        done_ = true;
        throw StoppedConfirmSettled(marks_.path, *stopped);
    }
}

void MarkRun::read(RecordFile& file, std::int32_t n, void* rec) {
    lockAll();
    const auto p = planned_.find({fileIndex(file), n});
    if (p != planned_.end())
        std::memcpy(rec, p->second.constData(), std::size_t(p->second.size()));
    else
        file.read(n, rec);
}

bool MarkRun::update(RecordFile& file, std::int32_t n, void* rec, const std::function<bool(void*)>& change,
                     const std::function<bool(const void*)>& listed) {
    const int f = fileIndex(file);
    QByteArray now(file.recordLength(), '\0');
    read(file, n, now.data());
    std::memcpy(rec, now.constData(), std::size_t(now.size()));
    if (listed && !listed(now.constData())) {
        changedSince_.push_back({&file, n});
        return false;
    }
    if (!change(rec)) return false;
    const QByteArray after(static_cast<const char*>(rec), file.recordLength());
    std::vector<Field> fields = Differences(now, after);
    if (!fields.empty()) {
        if (!grouped_) ++unit_;
        changes_.push_back({f, n, unit_, std::move(fields)});
        planned_[{f, n}] = after;
    }
    return true;
}

void MarkRun::unit() {
    ++unit_;
    grouped_ = true;
}

void MarkRun::commit() {
    if (!changedSince_.empty()) {
        // Nothing is recorded or written: the list is read again first.
        done_ = true;
        unlockAll();
        throw ListChangedSince(marks_.path, changedSince_);
    }
    if (changes_.empty()) {
        done_ = true;
        return;
    }
    RunPlan plan;
    plan.kind = marks_.kind;
    plan.station = RunStationName();
    plan.year = gShnatMas;
    for (const Change& c : changes_) plan.items.push_back(Encode(c));
    mark_ = std::make_unique<RunMark>(marks_.path);
    try {
        mark_->begin(plan, 0);
    } catch (const FileError&) {
        if (mark_->reachedFirstRecord()) run_ = plan.run;
        throw;
    }
    run_ = plan.run;
    std::vector<int> unflushed;
    for (std::size_t i = 0; i < changes_.size(); ++i) {
        const Change& c = changes_[i];
        // What the mark will say was written is on the disk first.
        for (int f : unflushed) marks_.files[std::size_t(f)]->sync();
        unflushed.clear();
        mark_->step(int(i), c.n);
        begun_ = int(i);
        RecordFile& file = *marks_.files[std::size_t(c.file)];
        // Held under the run's lock since it was read: changed only by a
        // writer that takes no lock, and then not written over.
        if (Apply(file, c, true) == Put::Changed)
            throw FileError(kErrPermissionDenied, file.path());
        Note(unflushed, c.file);
    }
    std::vector<int> written;
    for (const Change& c : changes_) Note(written, c.file);
    for (int f : written) marks_.files[std::size_t(f)]->sync();
    try {
        mark_->settle(run_);
    } catch (const FileError&) {
        // The marks are on the disk; a redo finds every one written.
    }
    done_ = true;
    // Nothing is held while the window tells the user what was done.
    unlockAll();
}

std::vector<MarkRun::Left> MarkRun::takeBack() noexcept {
    std::vector<Left> left = takeBackHeld();
    // Nothing is held while the window tells the user what was left.
    unlockAll();
    return left;
}

std::vector<MarkRun::Left> MarkRun::takeBackHeld() noexcept {
    if (done_) return left_;
    done_ = true;
    if (begun_ < 0) {
        // Nothing written: the run recorded is given up.
        try {
            if (mark_ && run_ != 0) mark_->settle(run_);
        } catch (...) {
        }
        return left_;
    }
    try {
        mark_->step(-1, 0);
    } catch (...) {
        // The take-back cannot be recorded: the run is left to its redo,
        // which finishes it; what was written stays.
        for (int j = begun_ + 1; j-- > 0;)
            left_.push_back({marks_.files[std::size_t(changes_[std::size_t(j)].file)], changes_[std::size_t(j)].n});
        return left_;
    }
    std::vector<std::pair<int, std::int32_t>> written;
    left_ = PutBack(changes_, std::size_t(begun_) + 1, marks_.files, written);
    SyncWritten(written, marks_.files, left_);
    try {
        mark_->settle(run_);
    } catch (...) {
    }
    return left_;
}

// ---- A confirm left unfinished --------------------------------------------------------------

std::optional<StoppedMarks> SettleStoppedMarks(const ListMarks& marks) {
    if (!RunMark::HasUnfinished(marks.path)) return std::nullopt;
    FilesLock lock(marks.files);
    RunMark mark(marks.path);
    const std::optional<RunState> s = mark.unfinished();
    if (!s) return std::nullopt;
    using Why = RunMarkNotHere::Why;
    if (s->plan.kind != marks.kind) throw RunMarkNotHere(marks.path, Why::Kind, s->plan, 0);
    if (s->plan.year != gShnatMas) throw RunMarkNotHere(marks.path, Why::Year, s->plan, 0);
    if (!RunStationMayBeFinished(s->plan.station)) throw RunMarkNotHere(marks.path, Why::StationAtWork, s->plan, 0);
    std::vector<Change> changes(s->plan.items.size());
    for (std::size_t i = 0; i < changes.size(); ++i)
        if (!Decode(s->plan.items[i], marks.files, changes[i])) throw RunMarkDamaged(marks.path);
    // The segments after the first: each item begun, in order; one of item
    // -1: the take-back began.
    int begun = -1;
    bool back = false;
    for (std::size_t k = 1; k < s->segments.size(); ++k) {
        const RunSegment& g = s->segments[k];
        if (g.item < 0) {
            back = true;
            break;
        }
        if (g.item >= int(changes.size())) throw RunMarkDamaged(marks.path);
        begun = g.item;
    }
    StoppedMarks out;
    out.takenBack = back;
    out.station = s->plan.station;
    std::vector<std::pair<int, std::int32_t>> written;
    // The files of what the stopped station wrote and may not have flushed
    // (its last item begun, and the take-back's) and of what is written
    // here: each is flushed before the mark is settled.
    std::vector<int> touched;
    if (back) {
        out.left = PutBack(changes, std::size_t(begun + 1), marks.files, written, &out.diskError);
        for (int f = 0; f < int(marks.files.size()); ++f) Note(touched, f);
    } else if (!changes.empty() && begun == int(changes.size()) - 1 &&
               Holds(*marks.files[std::size_t(changes.back().file)], changes.back())) {
        // Every write made (its last one is there): only its settle was
        // not. Its files on the disk, and nothing to tell.
        out.whole = true;
        for (int f = 0; f < int(marks.files.size()); ++f) Note(touched, f);
    } else {
        // Written before the last item begun; from it on, each as its fields
        // say. At a record another station changed since, the run ends: it
        // and what follows are not written, as a confirm stopped there
        // would have left them.
        for (std::size_t i = std::size_t(std::max(begun, 0)); i < changes.size(); ++i) {
            const Change& c = changes[i];
            RecordFile& file = *marks.files[std::size_t(c.file)];
            const Put p = Apply(file, c, true);
            if (p == Put::Written) written.emplace_back(c.file, c.n);
            if (p == Put::Changed) {
                out.left.push_back({&file, c.n});
                out.notWritten = int(changes.size() - i);
                break;
            }
            Note(touched, c.file);
        }
    }
    for (const auto& w : written) Note(touched, w.first);
    for (int f : touched) marks.files[std::size_t(f)]->sync();
    mark.settle(s->plan.run);
    out.written = int(written.size());
    return out;
}

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString RecordName(const Left& l) {
    return QStringLiteral("רשומה ") + QString::number(l.n) + QStringLiteral(" בקובץ ") + l.file->path();
}

QString NamesOf(const std::vector<Left>& left, const std::function<QString(const Left&)>& nameOf) {
    QStringList names;
    for (const Left& l : left) {
        QString name = nameOf ? nameOf(l) : QString();
        if (name.isEmpty()) name = RecordName(l);
        if (!names.contains(name)) names.push_back(name);
    }
    return names.join(QStringLiteral(", "));
}

// `ownNotWritten`: a confirm met it under the locks and wrote nothing of
// its own.
QString StoppedText(const StoppedMarks& s, bool ownNotWritten = false) {
    QString text = s.takenBack
                       ? QStringLiteral("אישור סימונים קודם ברשימה זו נעצר בזמן שבוטל, וביטולו הושלם כעת: "
                                        "אף סימון שלו לא נשאר רשום.")
                       : QStringLiteral("אישור סימונים קודם ברשימה זו נעצר לפני שהושלם, והוא הושלם כעת: "
                                        "כל סימון שלו נרשם פעם אחת בלבד.");
    if (!s.left.empty() && s.takenBack && s.diskError)
        text = QStringLiteral("אישור סימונים קודם ברשימה זו נעצר בזמן שבוטל, ובהשלמת ביטולו ארעה שגיאה בכונן: "
                              "הרשומות הבאות נשארו כפי שהאישור רשם אותן: ") +
               NamesOf(s.left, {}) + kCrLf + QStringLiteral("נא בדוק את הכונן ואת הרשומות ברשימה.");
    else if (!s.left.empty() && s.takenBack)
        text += kCrLf + QStringLiteral("תחנה אחרת שינתה מאז את הרשומות הבאות, ולכן הן נשארו כפי שהן: ") +
                NamesOf(s.left, {}) + kCrLf + QStringLiteral("נא בדוק אותן ברשימה.");
    else if (!s.left.empty())
        text = QStringLiteral("אישור סימונים קודם ברשימה זו נעצר לפני שהושלם, ותחנה אחרת שינתה מאז את ") +
               NamesOf(s.left, {}) + kCrLf + QStringLiteral("ולכן ") + QString::number(s.notWritten) +
               QStringLiteral(" מסימוניו, מרשומה זו והלאה, לא נרשמו; שאר סימוניו נרשמו פעם אחת בלבד.");
    if (ownNotWritten) text += kCrLf + QStringLiteral("הסימונים שלך לא נרשמו; נא אשר שוב");
    return text + kCrLf + QStringLiteral("הרשימה נקראה מהקבצים לאחר ההשלמה, נא בדוק אותה לפני אישור נוסף");
}

QString MarkRepairQuestion(const QString& path, const QString& why) {
    return QStringLiteral("קובץ הסימונים של הרשימה ") + path + QStringLiteral(" ") + why +
           QStringLiteral(", ולכן לא ידוע אם אישור הסימונים האחרון הושלם.") + kCrLf +
           QStringLiteral("נא בדוק את הרשימה: סימון שחסר יש לסמן שוב, וסימון שנרשם אין לסמן שוב.") + kCrLf +
           QStringLiteral("האם לבטל את קובץ הסימונים (הרשומות יישארו כפי שהן)") + QChar(kLrm) + QStringLiteral("?");
}

void GiveUp(const QString& path) {
    try {
        RunMark(path).settle(0);
    } catch (const FileError& e) {
        TellUser(QStringLiteral("ארעה שגיאה בביטול קובץ הסימונים של הרשימה") + kCrLf + QStringLiteral("שגיאה מספר ") +
                 QString::number(e.number()) + QStringLiteral(" בקובץ ") + e.path());
    }
}

} // namespace

bool ListChangedTold(const FileError& e, const std::function<QString(const Left&)>& nameOf) {
    const auto* changed = dynamic_cast<const ListChangedSince*>(&e);
    if (!changed) return false;
    TellUser(QStringLiteral("מאז שהרשימה נקראה נרשמו, בתחנה אחרת או באישור סימונים קודם שנעצר והושלם כעת, "
                            "סימונים או תשלומים ב: ") +
             NamesOf(changed->changed, nameOf) + kCrLf +
             QStringLiteral("ולכן הסימונים שלך לא נרשמו, כדי שאף סכום לא ייפרע פעם נוספת.") + kCrLf +
             QStringLiteral("הרשימה נקראה מחדש מהקבצים, נא בדוק אותה ואשר שוב"));
    return true;
}

bool StoppedConfirmTold(const FileError& e, const ListMarks& marks) {
    if (const auto* settled = dynamic_cast<const StoppedConfirmSettled*>(&e)) {
        if (!settled->stopped.whole) TellUser(StoppedText(settled->stopped, true));
        return true;
    }
    if ((dynamic_cast<const RunMarkNotHere*>(&e) || dynamic_cast<const RunMarkDamaged*>(&e)) && e.path() == marks.path) {
        ListMarksSettled(marks);
        return true;
    }
    return false;
}

bool ListMarksSettled(const ListMarks& marks) {
    try {
        const std::optional<StoppedMarks> s = SettleStoppedMarks(marks);
        if (!s || s->whole) return true;
        TellUser(StoppedText(*s));
    } catch (const RunMarkDamaged& d) {
        if (AskUser(MarkRepairQuestion(d.path(), QStringLiteral("אינו קריא")))) GiveUp(d.path());
    } catch (const RunMarkNotHere& n) {
        using Why = RunMarkNotHere::Why;
        if (n.why == Why::StationAtWork) {
            TellUser(QStringLiteral("אישור סימונים ברשימה זו שהחל בתחנה אחרת לא הושלם, והתחנה ההיא עדיין עובדת בתיק.") +
                     kCrLf +
                     QStringLiteral("האישור יושלם בתחנה ההיא, או כאן לאחר שתצא מהתיק; עד אז לא יבוצעו סימונים ברשימה זו."));
        } else {
            const QString why = n.why == Why::Year ? QStringLiteral("שייך לשנת המס ") + n.year +
                                                         QStringLiteral(" ולא לשנת המס ") + gShnatMas
                                                   : QStringLiteral("אינו של רשימה זו");
            if (AskUser(MarkRepairQuestion(n.path(), why))) GiveUp(n.path());
        }
    } catch (const FileError& e) {
        TellUser(QStringLiteral("ארעה שגיאה בהשלמת אישור סימונים קודם ברשימה זו, ולכן לא יבוצעו כעת סימונים") + kCrLf +
                 QStringLiteral("שגיאה מספר ") + QString::number(e.number()) + QStringLiteral(" בקובץ ") + e.path() +
                 kCrLf + QStringLiteral("נא בדוק את הכונן; האישור הקודם יושלם בפתיחה הבאה של הרשימה"));
    }
    return false;
}

QString MarksNotWrittenText(const FileError& e) {
    return QStringLiteral("ארעה שגיאה ברישום הסימונים ולכן אף סימון לא בוצע") + kCrLf + QStringLiteral("שגיאה מספר ") +
           QString::number(e.number()) + QStringLiteral(" בקובץ ") + e.path() + kCrLf +
           QStringLiteral("נא בדוק את הכונן ולחץ שוב על אישור");
}

QString MarksLeftText(const FileError& e, const std::vector<MarkRun::Left>& left,
                      const std::function<QString(const MarkRun::Left&)>& nameOf) {
    return QStringLiteral("ארעה שגיאה ברישום הסימונים ולא ניתן היה לבטל את הסימונים שכבר נרשמו") + kCrLf +
           QStringLiteral("שגיאה מספר ") + QString::number(e.number()) + QStringLiteral(" בקובץ ") + e.path() + kCrLf +
           QStringLiteral("נשארו רשומים הסימונים והסכומים ששולמו של: ") + NamesOf(left, nameOf) + kCrLf +
           QStringLiteral("הרשימה נקראה מחדש מהקבצים, נא בדוק את הכונן ואת הרשימה לפני אישור נוסף");
}

} // namespace kem
