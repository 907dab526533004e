// What the engine asks of the main window. The main window implements it, so
// the engine never includes the application layer.
#pragma once

#include "soui/SString.h"

struct IEngineHost {
  virtual ~IEngineHost() = default;
  // Empties the picture store, deleting its files, and resets the list views.
  // Called on the UI thread.
  virtual void ClearList() = 0;
  // The output path the batch has just built for a picture. Called on the
  // batch thread; read by the UI thread only after the batch has ended.
  virtual void SetLastOutputPath(const SOUI::SStringW& path) = 0;
};
