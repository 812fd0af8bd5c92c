// Small text helpers of the main window, kept free of widgets for testing.
#pragma once

#include <QString>
#include <cstdint>
#include <string>

// The number with at least ten digits, its leading zeros shown as blanks
// (the last digit always stays): 1234 gives six blanks and "1234".
QString FormatSpace(std::uint64_t value);

// The date part of a release date: the first "T" (either case) becomes a
// blank, every "-" a "/", and the text up to the first blank is kept.
// "2010-03-31T07:00:00Z" and "2010-03-31 07:00:00" both give "2010/03/31".
std::string ShortReleaseDate(std::string date);

// The package's name without its blanks and dots; names the scratch folders.
QString ReducedPackageName(const QString& fileName);
