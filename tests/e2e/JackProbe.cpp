// Test helper: a JACK client that plays a sine into the application's two inputs, records the
// application's two outputs and prints the gain from its sine to what came back, in dB, per
// channel. Usage: jack_probe FREQ_HZ AMPLITUDE SECONDS [xruns]
// With "noise" in place of the frequency it plays white Gaussian noise instead, independent on the
// two channels, with AMPLITUDE as its RMS level (0.1 is -20 dBFS), and the gain is taken against
// that RMS level; with "pink" pink noise (-3 dB per octave from 10 Hz at 48 kHz, the same design as
// the processor benchmark's, bench/PinkNoise.h), independent on the two channels, at AMPLITUDE
// RMS exactly.
// The first half of the recording is skipped (latency, filter settling).
// With "xruns" it prints a second line: the JACK cycles the server reported missed (its xrun
// notifications) after the first second of playing, up to the end of the recording.
#include "bench/PinkNoise.h"

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <thread>
#include <vector>

namespace
{
struct Probe
{
    jack_port_t* out[2]{};
    jack_port_t* in[2]{};
    double phase = 0.0, step = 0.0;
    float amplitude = 0.0f;
    bool noise = false;
    std::uint64_t seed = 0x9e3779b97f4a7c15ull;
    std::vector<float> pink[2]; ///< a loop of pink noise per channel, when playing pink noise
    size_t pinkAt = 0;
    std::atomic<int> xruns{0};
    size_t xrunsFrom = 0; ///< frames played before xruns count
    std::vector<float> recorded[2];
    std::atomic<size_t> frames{0};
    size_t capacity = 0;
};

// A uniform value in (0, 1] from a 64-bit xorshift generator.
double uniform (std::uint64_t& state)
{
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return (static_cast<double> (state >> 11) + 1.0) * 0x1.0p-53;
}

// One sample of Gaussian noise with standard deviation 1 (Box-Muller, cosine branch).
float gaussian (std::uint64_t& state)
{
    const double r = std::sqrt (-2.0 * std::log (uniform (state)));
    return static_cast<float> (r * std::cos (2.0 * std::numbers::pi * uniform (state)));
}

int process (jack_nframes_t n, void* arg)
{
    auto& p = *static_cast<Probe*> (arg);
    float* o[2] = {(float*)jack_port_get_buffer (p.out[0], n), (float*)jack_port_get_buffer (p.out[1], n)};
    const float* i[2] = {(const float*)jack_port_get_buffer (p.in[0], n),
                         (const float*)jack_port_get_buffer (p.in[1], n)};
    const size_t at = p.frames.load (std::memory_order_relaxed);
    for (jack_nframes_t k = 0; k < n; ++k)
    {
        if (!p.pink[0].empty())
        {
            o[0][k] = p.pink[0][p.pinkAt];
            o[1][k] = p.pink[1][p.pinkAt];
            p.pinkAt = (p.pinkAt + 1) % p.pink[0].size();
        }
        else if (p.noise)
        {
            o[0][k] = p.amplitude * gaussian (p.seed);
            o[1][k] = p.amplitude * gaussian (p.seed);
        }
        else
        {
            const float s = p.amplitude * (float)std::sin (p.phase);
            p.phase += p.step;
            if (p.phase > 2.0 * std::numbers::pi)
                p.phase -= 2.0 * std::numbers::pi;
            o[0][k] = o[1][k] = s;
        }
        if (at + k < p.capacity)
            for (int c = 0; c < 2; ++c)
                p.recorded[c][at + k] = i[c][k];
    }
    p.frames.store (at + n, std::memory_order_relaxed);
    return 0;
}
int xrun (void* arg)
{
    auto& p = *static_cast<Probe*> (arg);
    const size_t at = p.frames.load (std::memory_order_relaxed);
    if (at >= p.xrunsFrom && at < p.capacity)
        p.xruns.fetch_add (1, std::memory_order_relaxed);
    return 0;
}

// A loop of 4 s of pink noise (PinkFilter) at the given RMS over the loop.
std::vector<float> pinkNoise (std::uint64_t& seed, float rms, double rate)
{
    std::vector<float> loop ((size_t)(4.0 * rate));
    PinkFilter filter;
    double sumSquares = 0.0;
    for (auto& x : loop)
    {
        const double v = filter.process (gaussian (seed));
        x = (float)v;
        sumSquares += v * v;
    }
    const double scale = rms / std::sqrt (sumSquares / (double)loop.size());
    for (auto& x : loop)
        x = (float)(scale * x);
    return loop;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 4)
    {
        std::fprintf (stderr, "usage: jack_probe FREQ_HZ|noise|pink AMPLITUDE SECONDS [xruns]\n");
        return 2;
    }
    const bool pink = std::strcmp (argv[1], "pink") == 0;
    const bool noise = pink || std::strcmp (argv[1], "noise") == 0;
    const bool countXruns = argc > 4 && std::strcmp (argv[4], "xruns") == 0;
    const double freq = noise ? 0.0 : std::atof (argv[1]);
    const float amplitude = (float)std::atof (argv[2]);
    const double seconds = std::atof (argv[3]);

    jack_status_t status{};
    jack_client_t* client = jack_client_open ("corvane_probe", JackNoStartServer, &status);
    if (client == nullptr)
    {
        std::fprintf (stderr, "jack_probe: cannot connect to JACK\n");
        return 1;
    }
    Probe p;
    const double rate = jack_get_sample_rate (client);
    p.step = 2.0 * std::numbers::pi * freq / rate;
    p.amplitude = amplitude;
    p.noise = noise;
    p.capacity = (size_t)(seconds * rate);
    for (auto& r : p.recorded)
        r.assign (p.capacity, 0.0f);
    if (pink)
        for (auto& loop : p.pink)
            loop = pinkNoise (p.seed, amplitude, rate);
    p.xrunsFrom = (size_t)rate;
    const char* outNames[] = {"out_1", "out_2"};
    const char* inNames[] = {"in_1", "in_2"};
    for (int c = 0; c < 2; ++c)
    {
        p.out[c] = jack_port_register (client, outNames[c], JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        p.in[c] = jack_port_register (client, inNames[c], JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    }
    jack_set_process_callback (client, process, &p);
    jack_set_xrun_callback (client, xrun, &p);
    if (jack_activate (client) != 0)
    {
        std::fprintf (stderr, "jack_probe: cannot activate\n");
        return 1;
    }
    const char* appIn[] = {"Corvane:in_1", "Corvane:in_2"};
    const char* appOut[] = {"Corvane:out_1", "Corvane:out_2"};
    for (int c = 0; c < 2; ++c)
    {
        if (jack_connect (client, jack_port_name (p.out[c]), appIn[c]) != 0
            || jack_connect (client, appOut[c], jack_port_name (p.in[c])) != 0)
        {
            std::fprintf (stderr, "jack_probe: cannot connect to the application's ports\n");
            return 1;
        }
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds * 3 + 5);
    while (p.frames.load() < p.capacity && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    jack_deactivate (client);
    jack_client_close (client);
    if (p.frames.load() < p.capacity)
    {
        std::fprintf (stderr, "jack_probe: recorded only %zu of %zu frames\n", p.frames.load(), p.capacity);
        return 1;
    }

    const double reference = noise ? amplitude : amplitude / std::sqrt (2.0);
    for (int c = 0; c < 2; ++c)
    {
        double sum = 0.0;
        const size_t from = p.capacity / 2;
        for (size_t k = from; k < p.capacity; ++k)
            sum += (double)p.recorded[c][k] * p.recorded[c][k];
        const double rms = std::sqrt (sum / (double)(p.capacity - from));
        std::printf ("%.4f%s", 20.0 * std::log10 (std::max (rms, 1e-12) / reference), c == 0 ? " " : "\n");
    }
    if (countXruns)
        std::printf ("xruns %d\n", p.xruns.load());
    return 0;
}
