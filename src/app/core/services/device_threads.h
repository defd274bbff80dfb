#pragma once

class QObject;

namespace vesk::devicethreads {

// Objects that talk to a media framework or an audio server live on a thread each: a call there that
// never returns (a device gone, a pipeline stuck on a lock) holds that thread only, never the window's.
// The thread ends and deletes itself once its object is gone. At the program's end the threads still
// finishing get a short while; one held past it is left to the process's exit, never joined nor
// destroyed while it runs.

// Moves `object`, which has no parent, to a new thread of its own and starts the thread.
void adopt(QObject *object);
// Deletes `object` on its thread, without waiting for it.
void retire(QObject *object);

} // namespace vesk::devicethreads
