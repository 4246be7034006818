#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace zt
{
/** The values of every parameter as one block of audio uses them. The host's parameters change one
    by one, and a program or a restored state changes all of them while the audio thread runs: a
    block that read them half-way through would pair a new program's +20 dB input with the old one's
    output gain. So the writer brackets such a change, and the audio
    thread keeps the values of its previous block until the change is complete; a block then hears
    the old program or the new one, never a mixture. Lock-free and wait-free on the audio thread.

    Writers may overlap: an LV2 host restores a state on its own thread while the editor's program
    buttons write on the message thread. Interleaved, their values would leave a mixture of two programs,
    and two brackets open at once would read as none; so a whole change holds a lock for its length, and
    another waits for it. Only writers take the lock: the host and the listeners that hear of each value
    meanwhile never wait for another writer's thread. A writer may bracket again inside its own change. */
template <size_t numValues>
class ParameterSnapshot
{
public:
    using Sources = std::array<std::atomic<float>*, numValues>;
    using Values = std::array<float, numValues>;

    /** A change of many parameters that belong together begins; waits for another writer's to end. */
    void beginWholeChange()
    {
        writer.lock();
        if (depth++ == 0)
            sequence.fetch_add (1);
    }

    /** It is complete. */
    void endWholeChange()
    {
        if (--depth == 0)
            sequence.fetch_add (1);
        writer.unlock();
    }

    /** Brackets a whole change for the scope's lifetime. */
    struct ScopedWholeChange
    {
        explicit ScopedWholeChange (ParameterSnapshot& s) : snapshot (s) { snapshot.beginWholeChange(); }
        ~ScopedWholeChange() { snapshot.endWholeChange(); }
        ScopedWholeChange (const ScopedWholeChange&) = delete;
        ScopedWholeChange& operator= (const ScopedWholeChange&) = delete;
        ParameterSnapshot& snapshot;
    };

    /** Reads every source into values, unless a whole change is under way or began during the read:
        values then keep what they held. */
    void update (const Sources& sources, Values& values) const noexcept
    {
        const auto before = sequence.load();
        if ((before & 1u) != 0)
            return;

        Values read;
        for (size_t i = 0; i < numValues; ++i)
            read[i] = sources[i]->load (std::memory_order_relaxed);

        std::atomic_thread_fence (std::memory_order_acquire);
        if (sequence.load (std::memory_order_relaxed) == before)
            values = read;
    }

    /** Reads every source, whatever is under way: for preparing, when no audio runs. */
    static void readNow (const Sources& sources, Values& values) noexcept
    {
        for (size_t i = 0; i < numValues; ++i)
            values[i] = sources[i]->load();
    }

private:
    std::atomic<std::uint32_t> sequence { 0 };
    std::recursive_mutex writer;
    int depth = 0; // guarded by writer

};
} // namespace zt
