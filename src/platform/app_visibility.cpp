/*
 * Keeps one shared flag, cleared by BeginFrame and then raised by SetHidden.
 */
#include "platform/app_visibility.h"

namespace underdig {

bool AppVisibility::hidden_ = false;

void AppVisibility::BeginFrame() { hidden_ = false; }
void AppVisibility::SetHidden() { hidden_ = true; }
bool AppVisibility::HiddenThisFrame() { return hidden_; }

}  // namespace underdig
