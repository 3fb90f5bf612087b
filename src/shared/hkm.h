#pragma once
// The business details of the open business file (RecHkm, <tik>.hkm), read
// once when the file is opened, and the loading of the file's settings.
namespace kem {

// Opens <tik>.hkm when it is closed and reads record 1 into gRecHkm; fills the
// seven-digit postcodes from the five-digit ones; sets gTikName,
// gBusinessKind and gMisparTikMas; warns once per file about the partners of
// a partnership. Throws FileError (76 when the file's folder is missing).
void ReadFileHkm();

// ReadFileHkm, the words of the bookkeeping method, the caption and the year
// settings. When the business file or its year cannot be loaded it forgets
// every setting of the file, hides the menus, tells what is being opened in
// the caption and shows the file chooser; the result is then false.
bool LoadTikSettings();

// Clears the business details and the settings of the file from memory and
// closes their files.
void ForgetTikSettings();

} // namespace kem
