// The rectangle packer's rules on a fixed stream of rectangles: the used area of each (printed) and a
// timed run of each (registered as BM_Pack).
#pragma once

namespace bench {
void printPacking();
}
