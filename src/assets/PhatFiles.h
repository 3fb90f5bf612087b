#pragma once
// The openers of the asset files, in the business file's folder
// <gHelpRoot><tik>\. Each closes the file it owns first, opens it shared
// (creating it when missing) and leaves it open on its global; the mode
// gPhatMode chooses the tax files (0, 2) or the book files (1). The book
// register and this year's book depreciation file start as copies of the
// tax ones and are topped up from them, never overwritten. Errors of the
// file layer (FileError) reach the caller.
#include <cstdint>

#include <QString>

namespace kem {

// Paths of the files of the current business file and tax year.
QString RnpPath(int kind);                     // <tik>.rnp (0) or <tik>.rn1 (1)
QString PhtPath(int mode, int year);           // <tik><yyyy>.pht, .ph1 in mode 1
QString GraPath(int mode);                     // <tik><yyyy>.gra, .grt in mode 1
QString RkpPath();
QString Rc1Path();
QString NshPath();

// The register of gPhatMode on gRnpFile; its record count, also in gRnpCount.
std::int32_t OpenFileRnp();
// The register of a kind (0 tax, 1 books) on gRnpFileByKind; no seeding.
void OpenFileRnpByKind(int kind);
// This year's depreciation file of the mode on gPhtFile; sets
// gAccumLockOn and gAccumFromLastYear.
void OpenFilePht();
// Next year's depreciation file of the mode on gPhtNextFile, with one blank
// record per register record when it is empty.
void OpenFilePhtNextYear();
// The groups on gRkpFile, 99 blank groups when empty.
void OpenFileRkp();
// The sale file of the year and mode on gGraFile.
void OpenFileGra();
// The vehicles on gRc1File.
void OpenFileRc1();
// OpenFilePht, OpenFileRkp, OpenFileGra, OpenFileRc1.
void OpenPhatFiles();
// The year's income-tax settings on gNshFile, padded to 8 records; record 1
// read into gRecNsh.
void OpenFileNsh();
void PadFileNsh();

// Registers OpenFileRnp, OpenFileRkp and OpenPhatFiles as menu services.
void RegisterPhatFileServices();

} // namespace kem
