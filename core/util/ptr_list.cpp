#include "core/util/ptr_list.h"

// The selected-flag list is the same for every selectable list: built once here.
template class CPtrList<unsigned char>;
