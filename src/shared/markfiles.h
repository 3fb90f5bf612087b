#pragma once
// Every mark file of a business file and year: the records the program's
// runs keep beside the files they write (what a run will write, how far it
// came, what is still to be done after a replacement), each with the files
// it speaks for. A mark is part of the business file's state: it is backed
// up and restored with the files it speaks for, and after a restore no
// mark speaks for a file it did not see (the restore takes the archive's
// marks and removes those the archive did not hold). A mark is defined only
// in the list of markfiles.cpp, so none can be added without saying what
// it speaks for, and the backup, the restore and the damaged-files check
// walk the list.
#include <span>

#include <QString>
#include <QStringList>

namespace kem {

// Where a mark lies and with what it goes.
enum class MarkPlace {
    Year,          // in the business file's folder, a file of one tax year (<tik><yy>...)
    BusinessFile,  // in the business file's folder, kept across its years (<tik>...)
    Station,       // in the station's folder (the data root with "nors"), named by the file and year
};

// The files a mark speaks for.
enum class MarkOf {
    Journal,       // the year's journal (<tik><yy>.klt) and its months (<tik><yy>.mam)
    Index,         // the year's index (<tik><yy>.ind)
    Documents,     // the year's documents (header and line files)
    YearOpening,   // the files the year's opening writes into the new year
    Form6111Map,   // the business file's 6111 map and the index rekeyed with it
    Transfer,      // the journal and the documents' movements (<tik><yy>m.tna)
    FollowUpLists, // the follow-up lists' marks in the documents' files
    ServiceRepairs, // the year's journal, indexes and documents a service repair rewrites
};

struct MarkFile {
    // The mark's name: "{stem}" stands for <tik><yy>, "{tik}" for <tik>,
    // "*" for any characters but a folder's separator.
    const char* name;
    MarkPlace place;
    MarkOf speaksFor;
    const char* namedBy; // the routine that gives its path
};

// Every mark file, each once.
std::span<const MarkFile> MarkFiles();

// The mark of the list that `name` (a file name in the business file's
// folder, or in the station's folder for MarkPlace::Station) is for business
// file `tik`; nullptr when none. `year` (optional) gets the tax year of a
// year's mark (0 for a business file's).
const MarkFile* MarkFileNamed(const QString& name, const QString& tik, MarkPlace place, int* year = nullptr);

// The marks of business file `tik` in the host folder (its folder, or the
// station's for MarkPlace::Station) that go with a restore of `year` (0:
// every year) and, with `multiYear`, the business file's own: file names
// of regular files, the folder listed through the data root's layer (a link
// there is no mark). A folder not there has none; one that cannot be listed
// or is refused throws FileError (its number, the folder's host path).
QStringList MarksIn(const QString& folderHost, const QString& tik, MarkPlace place, int year, bool multiYear);

} // namespace kem
