#pragma once
// The CompressorType codes of the archive formats read through libarchive.
// ZIP (0) and RAR (1) keep theirs; the column has always held any number,
// so older catalogues read as before and no stored code changes.

#include "foundation/Enums.h"

namespace QuorvaneSDK::CompressorTypes {

inline constexpr CompressorType SevenZip{2};
inline constexpr CompressorType Tar{3};
inline constexpr CompressorType TarGz{4};
inline constexpr CompressorType TarBz2{5};
inline constexpr CompressorType TarXz{6};
inline constexpr CompressorType TarZst{7};
inline constexpr CompressorType Cab{8};
inline constexpr CompressorType Iso9660{9};

// 7z, cab and compressed tar streams have no packed size per entry: their
// entries are stored with a compressed size of 0, which means "not known".
inline constexpr bool hasEntryPackedSizes(CompressorType type) {
    return type != SevenZip && type != TarGz && type != TarBz2 && type != TarXz && type != TarZst &&
           type != Cab;
}

} // namespace QuorvaneSDK::CompressorTypes
