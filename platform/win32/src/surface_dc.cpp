// The registry lives in GLib's dataset table, keyed by the handle's address:
// GLib is one shared library per process, whichever module asks.
#include "win32/surface_dc.h"

#include <glib.h>

namespace {

struct SurfaceDcRecord {
  void* cairo;
};

GQuark Key() { return g_quark_from_static_string("lumivex-surface-dc"); }

}  // namespace

HDC CreateSurfaceDC(void* cairo) {
  if (!cairo) return nullptr;
  auto* rec = new SurfaceDcRecord{cairo};
  g_dataset_id_set_data(rec, Key(), cairo);
  return reinterpret_cast<HDC>(rec);
}

BOOL DeleteSurfaceDC(HDC hdc) {
  if (!hdc || !g_dataset_id_get_data(hdc, Key())) return FALSE;
  g_dataset_id_remove_data(hdc, Key());
  delete reinterpret_cast<SurfaceDcRecord*>(hdc);
  return TRUE;
}

void* SurfaceDcCairo(HDC hdc) { return hdc ? g_dataset_id_get_data(hdc, Key()) : nullptr; }
