// The QOI encoder and decoder, compiled once for the picture pack.
#define QOI_IMPLEMENTATION
#include <qoi.h>
