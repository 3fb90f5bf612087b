# Every file under the data root is reached through the one layer of
# src/platform (DataRoot and the routines built on it: the safe writer, the
# file-system object, the record files, the folders' sharing, the shared
# settings), which resolves a path beneath the root with
# no link followed and works through the folder it checked. A direct open,
# rename, removal, copy, link or mode change by name anywhere else would
# follow a link another station user put in the shared folder, and so would
# a library's class or call that takes a name (a temporary folder whose
# destructor removes it, the printer's PDF file, a picture read or saved, a
# workbook). The places below that do such things by name touch no data-root
# path, each for the reason given. Run by CTest: cmake -DSRC=<source dir> -P data_root_files.cmake
cmake_policy(SET CMP0057 NEW)
cmake_policy(SET CMP0007 NEW)
file(GLOB_RECURSE sources "${SRC}/src/*.cpp" "${SRC}/src/*.h")

# The layer itself.
set(layer
  src/platform/DataRoot.cpp
  src/platform/FileSystem.cpp
  src/platform/FileRewrite.cpp
  src/platform/FolderSharing.cpp
  src/platform/RecordFile.cpp
  src/platform/SharedSettings.cpp
  src/platform/SharedSettings.h
  src/platform/RewriteDevice.cpp)

# Places that touch no data-root path.
set(outside
  # drives.ini and the drive's own folder, which the drive map trusts
  src/platform/DriveMap.cpp
  # /sys and /proc
  src/platform/DriveTypes.cpp
  src/platform/LockHolder.cpp
  src/shell/DataDrive.cpp
  # the workbook as the library makes it, in a private temporary folder
  src/platform/Spreadsheet.cpp
  # the station's own signing and hand-off settings beside drives.ini
  src/settings/signingsettings.cpp)

# Still by name: none.
set(remaining)

set(direct "QSaveFile|[^a-z_]fopen[ \t]*\\(|std::ofstream|::open[ \t]*\\(|::rename[ \t]*\\(|::remove[ \t]*\\(|::unlink[ \t]*\\(|::mkdir[ \t]*\\(|::chmod[ \t]*\\(|::chown[ \t]*\\(|::mkostemp[ \t]*\\(|QFile::(remove|rename|copy|link|setPermissions)[ \t]*\\(|QFile[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*\\([^)]|QFile[ \t]*\\([^)]|QDir[ \t]*\\([^)]*\\)[ \t]*\\.(mkpath|mkdir|remove|rename|removeRecursively)|removeRecursively|QSettings[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*\\(|QSettings[ \t]*\\(")

# A Qt file class built on a name however it is built: made shared or unique,
# by new, or with braces.
set(qtFileBuilt "(make_shared|make_unique)[ \t]*<[ \t]*(QFile|QSaveFile|QTemporaryFile|QLockFile|QSettings)[ \t]*>[ \t]*[({][ \t]*[^)} \t]|new[ \t]+(QFile|QSaveFile|QSettings)[ \t]*[({][ \t]*[^)} \t]|QFile[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*\\{[^}]|QFile[ \t]*\\{[^}]")

# A library's class or call that opens, makes or removes a file by the name
# it is given, or by one it makes up: a temporary folder or file (whose
# destructor removes it by name), a lock file, the printer's or a writer's
# output file, a picture read or written by name, the workbook's file. Under
# the data root each is handed a device of the layer (RewriteDevice,
# ReadPictureFile, SavePictureFile) or works in the station user's own
# private folder.
set(byName "QTemporaryDir|QTemporaryFile|QLockFile|setOutputFileName[ \t]*\\(|setFileName[ \t]*\\(|setFileTemplate[ \t]*\\(|workbook_new[ \t]*\\(|(QPdfWriter|QImageReader|QImageWriter|QTextDocumentWriter|QMovie|QPicture)[ \t]*[A-Za-z_0-9]*[ \t]*\\([ \t]*[^&) \t]|(^|[^A-Za-z_0-9])(QImage|QPixmap|QIcon|QBitmap)[ \t]*[A-Za-z_0-9]*[ \t]*\\([ \t]*(HostPath|QString|QFile::decodeName|[A-Za-z_][A-Za-z0-9_.]*[ \t]*[)+])")
# The C library's and the standard library's calls of the same kind, and a
# folder made or removed by QDir's members on any QDir.
set(libcByName "::mkstemp[ \t]*\\(|::mkdtemp[ \t]*\\(|tmpnam|[^a-z_]tmpfile[ \t]*\\(|freopen|::creat[ \t]*\\(|::symlink[ \t]*\\(|::link[ \t]*\\(|::rmdir[ \t]*\\(|::truncate[ \t]*\\(|::utimes?[ \t]*\\(|std::filesystem|std::ifstream|std::fstream|QFile::resize[ \t]*\\(|\\.mkpath[ \t]*\\(|\\.rmpath[ \t]*\\(|\\.rmdir[ \t]*\\(|QDir::remove")
# In any file, a load or save handed what reads as a path; in a file that
# works with pictures, one handed anything but a device ("&buffer").
set(pathLike "(\\.|->)(load|save)[ \t]*\\([ \t]*(HostPath|QString|QFile::decodeName|[A-Za-z_0-9.]*([Pp]ath|[Ff]ile|[Hh]ost|[Nn]ame|[Ff]older)[A-Za-z_0-9]*[ \t]*[),+])")
set(pictureFile "QImage|QPixmap|QIcon|QBitmap|QPicture")
set(pictureByName "(\\.|->)(load|save)[ \t]*\\([ \t]*[^&) \t]")
# Single lines allowed, each for the reason given, as "<file>|<text of the line>".
set(allowedLines
  # The name is only proposed to the printer dialog; a printer whose dialog
  # chose a PDF file is never painted on: the program writes the file
  # through the layer (RewriteDevice).
  "src/platform/VsGridPrint.cpp|printer.setOutputFileName(host)"
  # The program's picture canvas, saved through the layer (SavePictureFile).
  "src/assets/PerutRvHon.cpp|canvas_.Pic1.save(file, &drawn)")
set(allowedSeen "")

set(faults "")
foreach(source IN LISTS sources)
  file(RELATIVE_PATH rel "${SRC}" "${source}")
  if(rel IN_LIST layer OR rel IN_LIST outside OR rel IN_LIST remaining)
    continue()
  endif()
  # One pattern at a time: a regular expression holds few groups.
  set(found "")
  foreach(pattern IN ITEMS "${direct}" "${qtFileBuilt}" "${byName}" "${libcByName}" "${pathLike}")
    file(STRINGS "${source}" lines REGEX "${pattern}")
    list(APPEND found ${lines})
  endforeach()
  file(READ "${source}" whole)
  if(whole MATCHES "${pictureFile}")
    file(STRINGS "${source}" pictures REGEX "${pictureByName}")
    list(APPEND found ${pictures})
  endif()
  list(REMOVE_DUPLICATES found)
  foreach(line IN LISTS found)
    string(STRIP "${line}" line)
    # Comments speak of these calls, and a header named is no call.
    if(line STREQUAL "" OR line MATCHES "^//" OR line MATCHES "^#include")
      continue()
    endif()
    set(allowed FALSE)
    foreach(entry IN LISTS allowedLines)
      string(FIND "${entry}" "|" bar)
      string(SUBSTRING "${entry}" 0 ${bar} file)
      math(EXPR from "${bar} + 1")
      string(SUBSTRING "${entry}" ${from} -1 text)
      string(FIND "${line}" "${text}" at)
      if(file STREQUAL rel AND at GREATER -1)
        set(allowed TRUE)
        list(APPEND allowedSeen "${entry}")
      endif()
    endforeach()
    if(NOT allowed)
      string(APPEND faults "  ${rel}: ${line}\n")
    endif()
  endforeach()
endforeach()
foreach(entry IN LISTS allowedLines)
  if(NOT entry IN_LIST allowedSeen)
    string(APPEND faults "  the list allows a line that is not there: ${entry}\n")
  endif()
endforeach()
foreach(rel IN LISTS layer outside remaining)
  if(NOT EXISTS "${SRC}/${rel}")
    string(APPEND faults "  the list names ${rel}, which is not there\n")
  endif()
endforeach()
# A folder listed by name (QDir's entryList, QDirIterator) follows a link
# planted in it or at it, and reads a folder it cannot list as empty: the
# layer's ListChecked/ListIn list through the folder checked and fail.
set(listing "QDirIterator|entryList[ \t]*\\(|entryInfoList[ \t]*\\(")
# Listings still by name, to be moved: the update package's folder (the
# setup program's own folder).
set(listingsRemaining
  src/updater/frmIdkun.cpp)
# Listings of no data-root folder. The drive map lists a folder only for
# the spelling of a name (letter case aside); what it finds is then reached
# through the layer like any path. The help book is listed in the folder it
# ships in (beside the program, or the source tree's data/help), and each
# file copied from there into the data root goes through the layer.
set(listingsElsewhere
  src/platform/DriveMap.cpp
  src/shell/mdlHelp.cpp)
foreach(source IN LISTS sources)
  file(RELATIVE_PATH rel "${SRC}" "${source}")
  if(rel IN_LIST layer OR rel IN_LIST listingsElsewhere OR rel IN_LIST listingsRemaining)
    continue()
  endif()
  file(STRINGS "${source}" found REGEX "${listing}")
  foreach(line IN LISTS found)
    string(STRIP "${line}" line)
    if(line MATCHES "^//")
      continue()
    endif()
    string(APPEND faults "  ${rel}: ${line}\n")
  endforeach()
endforeach()
foreach(rel IN LISTS listingsElsewhere listingsRemaining)
  if(NOT EXISTS "${SRC}/${rel}")
    string(APPEND faults "  the list names ${rel}, which is not there\n")
  endif()
endforeach()
# A name read out of a file another station user can write (the print
# spool's items, a work paper's link, a picture or logo named in a shared
# setting or record) reaches a reader only as a StoredName, which leads
# nowhere outside the data root; a path outside it only as a ChosenPath,
# which the dialogs alone make of what this user chose. A plain name handed
# to these readers would be opened wherever it leads, her home included.
set(storedReaders "(ReadPictureFile|CopyForTheDesktop|PrintFileToPrinter)[ \t]*\\(")
# The print engine reads its names back out of the spool: there every
# reader of a file by name is handed one of the two.
set(spoolReaders "(ReadRegularFile|OpenRegularFile|OpenRegularFileForReading|OpenChecked|CheckPlace|CopyForTheDesktop|ShellOpen)[ \t]*\\(")
set(storedTyped "StoredName[ \t]*\\(|ChosenPath")
# Where the readers are declared and made.
set(storedDeclared
  src/platform/DataRoot.h
  src/platform/DataRoot.cpp
  src/platform/Pictures.h
  src/platform/Pictures.cpp
  src/platform/RegularFile.h
  src/platform/FileSystem.cpp
  src/printengine/PrinterOutput.h
  src/printengine/PrinterOutput.cpp)
# Single lines allowed, each for the reason given, as "<file>|<text of the line>".
set(storedAllowedLines
  # The pictures shipped with the program, beside it.
  "src/settings/SettingsForm.cpp|ReadPictureFile(shipped + QChar('/') + name)"
  # The desktop's open of what the program names itself (a file it made, a
  # copy in this user's private folder).
  "src/platform/Interaction.cpp|CopyForTheDesktop(file)"
  # A file this station wrote, read back as written (a WrittenFile).
  "src/platform/Interaction.cpp|CopyForTheDesktop(written)"
  # The saved job's file made by this job, not read.
  "src/printengine/PrintCommands.cpp|OpenRegularFile(host, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW)")
set(storedAllowedSeen "")
foreach(source IN LISTS sources)
  file(RELATIVE_PATH rel "${SRC}" "${source}")
  if(rel IN_LIST storedDeclared)
    continue()
  endif()
  file(STRINGS "${source}" found REGEX "${storedReaders}")
  if(rel MATCHES "^src/printengine/")
    file(STRINGS "${source}" spool REGEX "${spoolReaders}")
    list(APPEND found ${spool})
    list(REMOVE_DUPLICATES found)
  endif()
  # Only the dialogs make a chosen path.
  if(NOT rel STREQUAL "src/platform/Dialogs.cpp")
    file(STRINGS "${source}" chosen REGEX "ChosenPath::FromDialog")
    foreach(line IN LISTS chosen)
      string(STRIP "${line}" line)
      if(NOT line MATCHES "^//")
        string(APPEND faults "  ${rel}: a chosen path made outside the dialogs: ${line}\n")
      endif()
    endforeach()
  endif()
  foreach(line IN LISTS found)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^//" OR line MATCHES "${storedTyped}")
      continue()
    endif()
    set(allowed FALSE)
    foreach(entry IN LISTS storedAllowedLines)
      string(FIND "${entry}" "|" bar)
      string(SUBSTRING "${entry}" 0 ${bar} file)
      math(EXPR from "${bar} + 1")
      string(SUBSTRING "${entry}" ${from} -1 text)
      string(FIND "${line}" "${text}" at)
      if(file STREQUAL rel AND at GREATER -1)
        set(allowed TRUE)
        list(APPEND storedAllowedSeen "${entry}")
      endif()
    endforeach()
    if(NOT allowed)
      string(APPEND faults "  ${rel}: a name opened that is neither a StoredName nor a ChosenPath: ${line}\n")
    endif()
  endforeach()
endforeach()
foreach(entry IN LISTS storedAllowedLines)
  if(NOT entry IN_LIST storedAllowedSeen)
    string(APPEND faults "  the list allows a line that is not there: ${entry}\n")
  endif()
endforeach()
foreach(rel IN LISTS storedDeclared)
  if(NOT EXISTS "${SRC}/${rel}")
    string(APPEND faults "  the list names ${rel}, which is not there\n")
  endif()
endforeach()
# A shared settings file (SharedSettingsFile, SharedSetting and the getters
# built on it) is every station user's to write. A key of one that names a
# file, a folder or a program is read only by storedName or
# SharedNameSetting, as a StoredName; and no value of one is handed on the
# same line to a routine that opens, makes, looks at or removes by name, nor
# a stored name's plain path. A line-based check: a value kept in a variable
# first is caught only by the first rule, through its key.
set(sharedGetters "(SharedSetting|AssetSetting|PublisherSetting|PublisherSettingOf)[ \t]*\\(|settings[ \t]*\\([ \t]*\\)[ \t]*(\\.|->)[ \t]*value[ \t]*\\(|(storedName|SharedNameSetting)[ \t]*\\([^)]*\\)[ \t]*\\.[ \t]*path[ \t]*\\(")
set(sharedUsed "SharedSettingsFile|SharedSetting[ \t]*\\(|AssetSetting[ \t]*\\(|PublisherSetting")
set(nameKey "([Ff]ile|[Ff]older|[Pp]icture|[Pp]ath|[Dd]ir|[Ll]ogo|[Pp]df|[Pp]ic|[Ii]mage|[Ii]con|[Pp]rogram)")
set(nameKeyRead "(\\.|->)[ \t]*value[ \t]*\\([^),]*${nameKey}|(SharedSetting|AssetSetting|PublisherSetting|PublisherSettingOf)[ \t]*\\([^;]*${nameKey}")
set(plainOpeners "(ReadRegularFile|OpenRegularFile|OpenRegularFileForReading|OpenChecked|OpenFolderChecked|CheckPlace|CopyForTheDesktop|ReadPictureFile|ShellOpen|HostPath|FileExists|FolderExists|FileIsThere|LookAtFile|CreateFolder|WriteFileAtomically|DeleteFile|RemoveFile|RemoveChecked|ListChecked|FileRewrite|RecordFile|open|tryOpen)[ \t]*[({]")
# QSettings objects that are not shared, as "<file>|<object's name>", each
# for the reason given: their reads are left out of the line.
set(ownSettings
  # The station's own settings (in this user's own folder beside drives.ini),
  # where a place outside the data that she chose herself is kept.
  "src/settings/signingsettings.cpp|local")
set(ownSettingsSeen "")
foreach(source IN LISTS sources)
  file(RELATIVE_PATH rel "${SRC}" "${source}")
  if(rel IN_LIST layer)
    continue()
  endif()
  file(STRINGS "${source}" found REGEX "${sharedGetters}")
  set(named "")
  file(READ "${source}" whole)
  if(whole MATCHES "${sharedUsed}")
    file(STRINGS "${source}" named REGEX "${nameKeyRead}")
  endif()
  set(seen "")
  foreach(line IN LISTS found named)
    string(STRIP "${line}" line)
    # A line is told once, though both reads find it.
    string(REPLACE ";" "," once "${line}")
    if(line STREQUAL "" OR line MATCHES "^//" OR once IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${once}")
    set(test "${line}")
    foreach(entry IN LISTS ownSettings)
      string(FIND "${entry}" "|" bar)
      string(SUBSTRING "${entry}" 0 ${bar} file)
      math(EXPR from "${bar} + 1")
      string(SUBSTRING "${entry}" ${from} -1 object)
      if(file STREQUAL rel)
        string(REGEX REPLACE "(^|[^A-Za-z0-9_])${object}[ \t]*\\.[ \t]*value[ \t]*\\([^)]*\\)" "\\1" test "${test}")
        if(NOT test STREQUAL line)
          list(APPEND ownSettingsSeen "${entry}")
        endif()
      endif()
    endforeach()
    if(test MATCHES "${sharedGetters}" AND test MATCHES "${plainOpeners}")
      string(APPEND faults "  ${rel}: a shared setting's value opened by name: ${line}\n")
    elseif(test MATCHES "${nameKeyRead}" AND NOT test MATCHES "(storedName|SharedNameSetting)[ \t]*\\(")
      string(APPEND faults "  ${rel}: a file or folder named in a shared settings file read as plain text, not a StoredName: ${line}\n")
    endif()
  endforeach()
endforeach()
foreach(entry IN LISTS ownSettings)
  if(NOT entry IN_LIST ownSettingsSeen)
    string(APPEND faults "  the list names settings that are not read there: ${entry}\n")
  endif()
endforeach()
# What the program wrote, read back. A file the program writes into a folder
# another station user can write (any folder of the data root) and then
# copies, shows, prints, signs, sends or reads again is had back only
# through ReadBackWritten (src/platform/WrittenFile.h) and the readers built
# on it (ReadBackWrittenBytes, CopyWrittenFileTo, CopyForTheDesktop and
# OpenWrittenFile or HandWrittenToDesktop of a WrittenFile,
# ConvertWrittenBmpToJpg, a job's own pictures): the very file the writer put
# in place, its bytes found to be the ones written. By its name the program
# would take a file he renamed over it, or his bytes written into it, for
# its own. Two rules, line by line:
# 1. Nowhere outside the layer is a file copied, or copied for the desktop,
#    by a plain name, but on the lines listed, each for its reason: none of
#    them is a file the program wrote.
# 2. Nor is a whole file read by a plain name (a name read out of a shared
#    file is a StoredName, another user's input, and is checked as such),
#    but on the lines listed, each for its reason: state of the business
#    file that every station writes and reads as such, or files shipped or
#    installed, never a file of this run's own handed on.
set(readBackRoutine src/platform/WrittenFile.h src/platform/WrittenFile.cpp)
set(readBackLayer ${readBackRoutine}
  src/platform/DataRoot.h
  src/platform/DataRoot.cpp
  src/platform/FileSystem.h
  src/platform/FileSystem.cpp
  src/platform/Interaction.h
  src/platform/Interaction.cpp
  src/platform/Pictures.h
  src/platform/Pictures.cpp
  src/platform/PdfSign.cpp
  src/platform/SharedSettings.cpp
  src/platform/FileRewrite.cpp
  src/platform/RewriteDevice.cpp)
set(copiedByName "CopyFileTo[ \t]*\\(|CopyForTheDesktop[ \t]*\\(")
set(readByName "ReadCp1255Lines[ \t]*\\(|ReadRegularFile[ \t]*\\(|OpenRegularFileForReading[ \t]*\\(|ReadPictureFile[ \t]*\\(|ConvertBmpToJpg[ \t]*\\(|ZipEntryNames[ \t]*\\(")
# A routine declared or defined, no call.
set(declared "^(static[ \t]+)?(QStringList|QString|QImage|QByteArray|bool|int|std::optional<[^>]*>)[ \t]+[A-Za-z_:]+[ \t]*\\(")
# Single lines allowed, each for the reason given, as "<file>|<text of the line>".
set(readBackAllowedLines
  # Last year's settings of the business file, which every station writes,
  # copied as the new year's start (a link there refused and told), and the
  # installation's template.
  "src/shared/settingsfiles.cpp|CopyFileTo(lastYear, path)"
  "src/shared/settingsfiles.cpp|CopyFileTo(templ, path)"
  # Files shipped with the program, copied in where they are missing.
  "src/shared/sourcedata.cpp|CopyFileTo(shipped, clip, true)"
  "src/vat/ShippedFiles.cpp|CopyFileTo(from, target, false)"
  "src/assets/frmShowShiurePhat.cpp|CopyFileTo(shipped, path, true)"
  "src/form6111/Tofes6111Print.cpp|CopyFileTo(shipped, Picture(name), false)"
  "src/shell/mdlHelp.cpp|CopyFileTo(from + QChar('/') + name, folder + name, false)"
  "src/settings/settingsprint.cpp|CopyFileTo(shipped + QChar('/') + name, path, false)"
  # The asset register's tax file, which every station writes, copied to
  # its book file when that is missing.
  "src/assets/PhatFiles.cpp|CopyFileTo(taxPath, bookPath, true)"
  # A name read out of a shared file (a StoredName) handed to the print
  # command: checked as another user's input.
  "src/printengine/PrinterOutput.cpp|CopyForTheDesktop(file)"
  # Marks and state of the business file that every station writes and
  # reads as such, each checked as it is read.
  "src/shared/indexvat.cpp|ReadRegularFile(HostPath(path), limit, bytes)"
  "src/shared/indexvat.cpp|ReadRegularFile(hostPath, kIndexBytes, copy)"
  "src/shared/map6111.cpp|OpenRegularFileForReading(f, HostPath(PendingMapMarkPath()))"
  "src/shared/map6111.cpp|OpenRegularFileForReading(f, HostPath(mapPath))"
  "src/shared/transfermark.cpp|OpenRegularFileForReading(file, HostPath(path))"
  "src/shared/yearcheck.cpp|OpenRegularFileForReading(file, HostPath(path))"
  "src/shared/yearcheck.cpp|ReadRegularFile(HostPath(folder + name), kMarkReadLimit, bytes)"
  "src/settings/documentsettings.cpp|OpenRegularFileForReading(f, HostPath(path))"
  "src/issuing/mdlPtihatShana.cpp|OpenRegularFileForReading(f, HostPath(CutNoteMarkPath()))"
  "src/shell/frmTizkorot.cpp|OpenRegularFileForReading(f, HostPath(textPath))"
  "src/shell/PasswordStore.cpp|ReadRegularFile(host, kMaxStoreBytes, text)"
  # The data root's signing key, read as such (a regular file of one name).
  "src/platform/SecretStore.cpp|OpenRegularFileForReading(f, path)"
  "src/platform/VsGridFile.cpp|ReadRegularFile(host, kMaxFileBytes, bytes)"
  "src/backup/frmGibKemwin_Zip.cpp|OpenRegularFileForReading(mark, HostPath(archive + kNotCopied))"
  # An earlier run's kept archive compared with its copy, only to let the
  # kept one go: nothing of it is handed on.
  "src/backup/frmGibKemwin_Zip.cpp|OpenRegularFileForReading(a, hostA) || !OpenRegularFileForReading(b, hostB)"
  # The secondary business file's PCN874 file, written by its own runs and
  # read as their input, record by record.
  "src/vat/Pcn874.cpp|QStringList lines = ReadCp1255Lines(path)"
  # Tables installed with the program, and the update package's files.
  "src/shared/referencetables.cpp|OpenRegularFileForReading(f, hostPath, QIODevice::Text)"
  "src/form6111/Tofes6111Table.cpp|OpenRegularFileForReading(f, hostPath, QIODevice::Text)"
  "src/updater/UpdatePackage.cpp|OpenRegularFileForReading(in, fromHost)"
  "src/updater/frmIdkun.cpp|OpenRegularFileForReading(f, packageFile(QLatin1String(file)))"
  "src/updater/frmIdkun.cpp|OpenRegularFileForReading(f, host)"
  "src/updater/frmIdkun.cpp|OpenRegularFileForReading(f, lgo)"
  "src/assets/frmShowShiurePhat.cpp|OpenRegularFileForReading(f, hostPath, QIODevice::Text)"
  "src/assets/MadadTable.cpp|OpenRegularFileForReading(f, hostPath, QIODevice::Text)"
  "src/assets/TaxYearSettings.cpp|OpenRegularFileForReading(f, hostPath, QIODevice::Text)"
  "src/assets/Form1399Pages.cpp|OpenRegularFileForReading(f, HostPath(Form1399Path(fileName)))"
  "src/settings/SettingsForm.cpp|ReadPictureFile(shipped + QChar('/') + name)")
set(readBackSeen "")
foreach(source IN LISTS sources)
  file(RELATIVE_PATH rel "${SRC}" "${source}")
  if(rel IN_LIST readBackLayer)
    continue()
  endif()
  file(STRINGS "${source}" found REGEX "${copiedByName}")
  file(STRINGS "${source}" reads REGEX "${readByName}")
  list(APPEND found ${reads})
  list(REMOVE_DUPLICATES found)
  foreach(line IN LISTS found)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^//" OR line MATCHES "^#include" OR line MATCHES "StoredName[ \t]*\\(|ChosenPath"
       OR line MATCHES "${declared}")
      continue()
    endif()
    set(allowed FALSE)
    foreach(entry IN LISTS readBackAllowedLines)
      string(FIND "${entry}" "|" bar)
      string(SUBSTRING "${entry}" 0 ${bar} file)
      math(EXPR from "${bar} + 1")
      string(SUBSTRING "${entry}" ${from} -1 text)
      string(FIND "${line}" "${text}" at)
      if(file STREQUAL rel AND at GREATER -1)
        set(allowed TRUE)
        list(APPEND readBackSeen "${entry}")
      endif()
    endforeach()
    if(NOT allowed)
      string(APPEND faults "  ${rel}: a file read, copied or handed on by its name, not read back as written (ReadBackWritten): ${line}\n")
    endif()
  endforeach()
endforeach()
foreach(entry IN LISTS readBackAllowedLines)
  if(NOT entry IN_LIST readBackSeen)
    string(APPEND faults "  the list allows a line that is not there: ${entry}\n")
  endif()
endforeach()
foreach(rel IN LISTS readBackLayer)
  if(NOT EXISTS "${SRC}/${rel}")
    string(APPEND faults "  the list names ${rel}, which is not there\n")
  endif()
endforeach()
# The routine itself reads through the layer and checks what it reads.
file(READ "${SRC}/src/platform/WrittenFile.cpp" routine)
if(NOT routine MATCHES "int ReadBackWritten\\(" OR NOT routine MATCHES "OpenChecked\\(" OR NOT routine MATCHES "check\\.whole\\(\\)")
  string(APPEND faults "  src/platform/WrittenFile.cpp: ReadBackWritten does not read through the layer and check what it read\n")
endif()
if(faults)
  message(FATAL_ERROR "a file opened, made, renamed, removed or a folder listed by name outside the data root's layer (src/platform/DataRoot.h):\n${faults}")
endif()
