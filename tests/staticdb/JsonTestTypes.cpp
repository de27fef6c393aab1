/*
 * Fills a record with test cells knowing only its type description. It goes through the columns in
 * member order, creates a cell in each reference and sets the members "Value" and "IsNull" by
 * name, so new record types need no code here.
 */
#include "JsonTestTypes.h"

#include "base/Failure.h"

namespace jsontest {

void FillCells(const base::TypeDesc& type, void* record, int seed) {
  int i = 0;
  for (const base::Member& m : type.Members()) {
    const base::TypeDesc& column = m.Type();
    if (column.kind != base::TypeKind::Ptr || column.element().name != "Variant")
      throw base::InvalidOperation("Not a cell: " + std::string(m.name));
    // Creates the cell inside the record's reference and returns its address, which the setters
    // below write to.
    void* cell = column.ptrOps->makeTarget(m.address(record));
    const base::TypeDesc& cellType = column.element();
    const base::Member& value = *cellType.Find("Value");
    // Seed 3 and column 4 give 304. Values stay distinct between seeds as long as a record has at
    // most 100 columns.
    const int n = seed * 100 + i;
    switch (value.Type().kind) {
      case base::TypeKind::Int32:
        value.Set<int32_t>(cell, i % 2 ? -n : n);
        break;
      case base::TypeKind::Float:
        value.Set<float>(cell, 0.1f * static_cast<float>(n) + 1e-7f);
        break;
      case base::TypeKind::NullableString:
        if (i % 4 == 3)
          value.Set<base::NullableString>(cell, base::NullableString());
        else
          value.Set<base::NullableString>(cell, "Łódź \"" + std::to_string(n) + "\"\n");
        break;
      case base::TypeKind::UInt32:
        // Lies above the int32_t range, so a signed conversion would show.
        value.Set<uint32_t>(cell, 4'000'000'000u + static_cast<uint32_t>(n));
        break;
      case base::TypeKind::DateTime:
        value.Set<base::DateTime>(
            cell, base::DateTime(2019, 12, 17, 6, 18, 50, 123).AddDays(static_cast<double>(n)));
        break;
      case base::TypeKind::Int64:
        // The shift binds before the OR, which sets a bit above the low 32 and exposes any
        // narrowing.
        value.Set<int64_t>(cell, int64_t{1} << 40 | n);
        break;
      default:
        throw base::InvalidOperation("Unexpected cell type");
    }
    if (i % 3 == 2) cellType.Find("IsNull")->Set<bool>(cell, true);
    ++i;
  }
}

}  // namespace jsontest
