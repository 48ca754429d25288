/*
 * Switches the three standard streams to binary mode, so bytes pass without newline translation.
 */
#include "platform/standard_streams.h"

#include <fcntl.h>
#include <io.h>

namespace xtaldiv {

void prepare_standard_streams() {
    _setmode(standard_input, _O_BINARY);
    _setmode(standard_output, _O_BINARY);
    _setmode(standard_error, _O_BINARY);
}

}  // namespace xtaldiv
