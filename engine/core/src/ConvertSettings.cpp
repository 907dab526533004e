// The batch settings record.
#include "engine/ConvertSettings.h"

#include "foundation/ProgramPaths.h"

// The model folder starts as the art model folder under the data directory.
ConvertSettings::ConvertSettings() : modelFolder(GetArtModelDir()) {}

// Equality compares only these four fields. modelFolder is not among them.
bool ConvertSettings::operator==(const ConvertSettings& other) const {
  return selectedSource == other.selectedSource && selectedPreview == other.selectedPreview &&
         outputFolder == other.outputFolder && reserved == other.reserved;
}
