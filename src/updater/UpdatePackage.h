#pragma once
// An update package: a folder holding setup, the kind file kovez1.txt and
// what that kind of update needs. Every package file is addressed by its bare
// name relative to the package folder.
#include <functional>
#include <optional>

#include <QString>

namespace kem {

// How a kind of update is applied.
enum class UpdateWay {
    ChosenDriveWithNames,  // one button per drive holding \kem_win, with its office name
    ChosenDrive,           // the same, without office names
    AllDrives,             // every drive holding the kind's folder, by the start button
    SystemFiles,           // system files of the package
    Outside,               // a kind this updater does not know: the start button changes nothing
};

struct UpdateKindInfo {
    const char* word;         // lower case
    const char* caption;      // window caption, nullptr keeps the design caption
    UpdateWay way;
    const char* driveFolder;  // the folder tested at each drive's root, nullptr for none
};

// The design caption of the window, kept by kinds without a caption of their own.
inline constexpr const char* kUpdaterCaption = "עדכון תוכנת";

// The kind of a kind word (lower case, trimmed); a word outside the table
// gives the entry of way Outside.
const UpdateKindInfo& FindUpdateKind(const QString& kind);

// The first item of a file read as a sequential-file item: text up to the
// first comma or line end, surrounding blanks skipped, an item in double
// quotes taken without them. Code page 1255.
QString FirstSequentialItem(const QByteArray& bytes);

// The window caption of a kind; logoTik is appended for logokemwin_tik.
QString UpdateCaption(const QString& kind, const QString& logoTik);

// Names of the package's files.
inline constexpr const char* kKindFile = "kovez1.txt";
inline constexpr const char* kLogoTikFile = "kovez2.txt";
// The command files of this platform, run by /bin/sh, beside the package's
// stup.bat and stup1.bat.
inline constexpr const char* kChosenDriveCommand = "stup.sh";
inline constexpr const char* kAllDrivesCommand = "stup1.sh";
// The program file, as the package carries it and as it stands in the
// program folder (the Linux build has no extension).
inline constexpr const char* kProgramFile = "Kem_Win";

// The command file the kind starts, nullptr for none.
const char* CommandFileOf(const UpdateKindInfo& kind);

// A file or drive operation that failed: the error number as the updater's
// messages give it (70 denied access, as when a file is in use) and a
// description in Hebrew.
struct UpdateError {
    int number = 0;
    QString description;
};

// Copies a file (a host path) over a file of that name (a program or host
// path), through a temporary file beside it and a rename, so that the target
// is either the old file or the whole new one; a new file takes the
// source's permissions. Whatever lies under the name is replaced: a link
// there is never written through (nor a folder link on the way of a program
// path, which is refused).
std::optional<UpdateError> CopyReplacing(const QString& fromHost, const QString& to);

// Starts a command file of the package: /bin/sh <file> <argument>, in the
// package folder, without a window. With wait the call returns when the
// command has ended (the event loop runs meanwhile). Tests replace it.
using CommandStarter =
    std::function<std::optional<UpdateError>(const QString& packageFolder, const QString& file,
                                             const QString& argument, bool wait)>;
void SetCommandStarter(CommandStarter starter);  // an empty one restores the shell
std::optional<UpdateError> StartCommandFile(const QString& packageFolder, const QString& file,
                                            const QString& argument, bool wait);

} // namespace kem
