#pragma once
// Whether a new catalogue reads the content checksums of its files after
// the scan, kept in Quorvane.ini (off when not set: it reads every file):
//
//     [Checksums]
//     AtScan=1

namespace QuorvaneApp {

bool checksumsAtScan();
// False when Quorvane.ini could not be written.
bool setChecksumsAtScan(bool on);

} // namespace QuorvaneApp
