/*
 * Passes each request on to the AudioSystem of whichever runtime is current at the moment of the
 * call.
 */
#include "engine/audio/Audio.h"

#include "engine/audio/AudioSystem.h"

namespace engine {

bool Audio::UseSdlOutput() { return Runtime::Current().System<AudioSystem>().UseSdlOutput(); }

void Audio::UseNullOutput() { Runtime::Current().System<AudioSystem>().UseNullOutput(); }

std::string Audio::OutputName() { return Runtime::Current().System<AudioSystem>().OutputName(); }

}  // namespace engine
