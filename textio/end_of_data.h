// The byte that ends the data of an input channel wherever it stands: typed
// as Ctrl-Z on a console, or found in a file or a pipe.
#pragma once

namespace bocal {

inline constexpr char kEndOfDataByte = '\x1A';

}  // namespace bocal
