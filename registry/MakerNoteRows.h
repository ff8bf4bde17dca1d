// The rows of the camera makers' note groups, one source per maker.
// The array bounds are the groups' row counts, so a missing or extra row fails to compile.
#pragma once

#include "registry/TagTable.h"

namespace TAVLib {

extern const TavTagRow kCanonRows[27];
extern const TavTagRow kCanonCsRows[42];
extern const TavTagRow kCanonSiRows[26];
extern const TavTagRow kCanonCfRows[15];
extern const TavTagRow kCanonPiRows[6];
extern const TavTagRow kCanonPaRows[2];
extern const TavTagRow kFujifilmRows[30];
extern const TavTagRow kMinoltaRows[18];
extern const TavTagRow kMinoltaCs5DRows[26];
extern const TavTagRow kMinoltaCs7DRows[24];
extern const TavTagRow kMinoltaCsNewRows[50];
extern const TavTagRow kNikon1Rows[16];
extern const TavTagRow kNikon2Rows[12];
extern const TavTagRow kNikon3Rows[86];
extern const TavTagRow kOlympusRows[86];
extern const TavTagRow kOlympusCsRows[42];
extern const TavTagRow kOlympusEqRows[23];
extern const TavTagRow kOlympusRdRows[14];
extern const TavTagRow kOlympusRd2Rows[23];
extern const TavTagRow kOlympusIpRows[48];
extern const TavTagRow kOlympusFiRows[19];
extern const TavTagRow kOlympusFe1Rows[1];
extern const TavTagRow kOlympusRiRows[36];
extern const TavTagRow kPanasonicRows[50];
extern const TavTagRow kPanasonicRawRows[23];
extern const TavTagRow kPentaxRows[73];
extern const TavTagRow kSigmaRows[12];
extern const TavTagRow kSonyRows[9];

} // namespace TAVLib
