// Every line the program shows, held as a line description: the first
// character of each text is the screen's line control (a blank, or a full
// stop for the separator), which the screen does not show.
#pragma once

#include "textio/line_description.h"

namespace bocal::texts {

inline constexpr auto kAskDeviations =
    describeLine(Literal(" donner les ecarts de justesse mesures en cents"));
// The last character of each note name stands over the right-hand end of the
// matching predicted-deviation field (columns 19, 25, ..., 49).
inline constexpr auto kNoteNames =
    describeLine(Literal(" sur les notes  re1, fa#1,  la1,  re2, fa#2,  la2"));
inline constexpr auto kWithInitialBocal = describeLine(Literal(" avec le bocal initial "));
inline constexpr auto kAskDimensions =
    describeLine(Literal(" donner en mm les dimensions actuelles du bocal,"));
inline constexpr auto kMeasuredWith =
    describeLine(Literal(" celui avec lequel la justesse a ete mesuree"));
inline constexpr auto kAskSmallEnd = describeLine(Literal(" diametre du bocal au petit bout ="));
inline constexpr auto kAskLargeEnd = describeLine(Literal(" diametre du bocal au gros bout ="));
inline constexpr auto kAskLength = describeLine(Literal(" longueur du bocal ="));

inline constexpr auto kRightHandSides =
    describeLine(Literal(" B1, B2, B3 = "), Repeat(3), Exp(12, 4));
inline constexpr auto kDeterminant = describeLine(Literal(" deter="), Exp(12, 4));
inline constexpr auto kCorrections = describeLine(Literal(" dl= "), Exp(12, 4), Literal(" ddL"),
                                                  Exp(12, 4), Literal(" dd0 = "), Exp(12, 4));
inline constexpr auto kSeparator =
    describeLine(Literal("........................................"));
inline constexpr auto kOptimalTitle =
    describeLine(Literal(" Voila les dimensions du  bocal optimal (en mm) : "));
// The three labels are 26 characters long, so the three numbers line up.
inline constexpr auto kOptimalSmallEnd =
    describeLine(Literal(" diametre au petit bout = "), Fixed(12, 3));
inline constexpr auto kOptimalLargeEnd =
    describeLine(Literal(" diametre au gros bout =  "), Fixed(12, 3));
inline constexpr auto kOptimalLength =
    describeLine(Literal(" longueur du bocal =      "), Fixed(12, 3));
inline constexpr auto kPredictedTitle =
    describeLine(Literal(" Et voila la justesse predite avec ce bocal optimal"));
inline constexpr auto kPredictedCents =
    describeLine(Literal(" cents       "), Repeat(6), Fixed(6, 1));

}  // namespace bocal::texts
