// The pixel format code of the display: 0 (24-bit DIB mode), 555, 565, 888 or 8888.
// The display manager sets it once it knows the display; every surface created afterwards
// takes it.
#pragma once

int GetDisplayFormatCode();
void SetDisplayFormatCode(int formatCode);
