#include "input/text_to_real.h"

namespace xtaldiv {

Conversion text_to_real(Arithmetic&, std::string_view) { return {}; }  // placeholder, being written

}  // namespace xtaldiv
