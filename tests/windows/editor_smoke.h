#pragma once

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

// Opens the plug-in's editor in a window of the loader's own as a Windows host does, with a note
// playing, resizes and closes it, and checks that no parameter and no byte of the saved state
// changed on the way. Expects the processor set up and its buses active; connected halves.
void checkEditor (Steinberg::Vst::IComponent& component, Steinberg::Vst::IAudioProcessor& processor,
                  Steinberg::Vst::IEditController& controller);
