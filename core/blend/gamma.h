#pragma once
// The process-wide gamma record: a square-root table for soft light and the power 1.8 decode and
// 1/1.8 encode tables that gamma-correct normal-mode mixing uses.

#include <cstdint>

struct TGammaTables {
  uint8_t* sqrtTable = nullptr;  // 256 entries: trunc(sqrt(i / 255) x 255)
  uint8_t* decode8 = nullptr;    // 256 entries: trunc((i / 255)^1.8 x 255)
  uint8_t* encode8 = nullptr;    // 256 entries: trunc((i / 255)^(1/1.8) x 255)
  uint64_t* decode16 = nullptr;  // 65536 entries: trunc((i / 65535)^1.8 x 65535); use the low 16 bits
  uint64_t* encode16 = nullptr;  // 65536 entries: trunc((i / 65535)^(1/1.8) x 65535)
};

// Allocates (C heap) and fills the five tables of an empty record. On an allocation failure frees
// what it took, leaves every pointer null and returns false.
bool BuildGammaTables(TGammaTables* tables);
// Frees the tables of a record built by BuildGammaTables and nulls its pointers.
void FreeGammaTables(TGammaTables* tables);

namespace blend_detail {
// Builds the process-wide record once; aborts with a message when the tables cannot be allocated.
const TGammaTables& ProcessGammaTables();
}

// The process-wide record, built before main (and in any case before first use) and read-only after.
inline const TGammaTables& GetGammaTables() {
  static const TGammaTables& tables = blend_detail::ProcessGammaTables();
  return tables;
}

// Builds the process-wide record now (it is built before main anyway).
inline void BuildGammaTables() { GetGammaTables(); }
