#include "engine/dsp/AnalogEQ.h"
#include "engine/dsp/EqSnapshotExchange.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

using dsp::AnalogEQ;
using dsp::BiquadCoeffs;
using dsp::EqSnapshot;

namespace
{

/** Two designs that differ in every published field, so that any mixture of them is unequal to
    both. */
EqSnapshot designA()
{
    EqSnapshot s;
    s.rate = 48000.0;
    for (int b = 0; b < 6; ++b)
    {
        s.bypass[(size_t)b] = (b % 2) == 0;
        s.numStages[(size_t)b] = 1 + b % 4;
        for (int k = 0; k < 4; ++k)
            s.coeffs[(size_t)b][(size_t)k] = {1.0 + 0.01 * b, 0.1 * k, 0.02, -0.5 + 0.01 * k, 0.25};
    }
    return s;
}

EqSnapshot designB()
{
    EqSnapshot s;
    s.rate = 96000.0;
    for (int b = 0; b < 6; ++b)
    {
        s.bypass[(size_t)b] = (b % 2) != 0;
        s.numStages[(size_t)b] = 4 - b % 4;
        for (int k = 0; k < 4; ++k)
            s.coeffs[(size_t)b][(size_t)k] = {0.5 - 0.01 * b, -0.1 * k - 0.05, 0.03, 0.4 - 0.01 * k, 0.1};
    }
    return s;
}

void loadInto (AnalogEQ& eq, const EqSnapshot& s)
{
    eq.rate = s.rate;
    for (size_t b = 0; b < 6; ++b)
    {
        eq.bypass[b] = s.bypass[b];
        eq.bands[b].numStages = s.numStages[b];
        for (int k = 0; k < 4; ++k)
            eq.bands[b].setStage (k, s.coeffs[b][(size_t)k]);
    }
}

} // namespace

TEST (EqPublication, ExchangeReturnsWhatWasPublished)
{
    auto exchange = std::make_unique<dsp::EqSnapshotExchange>();
    EXPECT_EQ (exchange->read(), EqSnapshot{});
    for (int i = 0; i < 5; ++i)
    {
        const EqSnapshot s = (i % 2) == 0 ? designA() : designB();
        exchange->publish (s);
        EXPECT_EQ (exchange->read(), s);
    }
    EXPECT_EQ (exchange->getPublishCount(), 5u);
}

TEST (EqPublication, SnapshotReflectsTheLiveDesignAfterPublication)
{
    auto eq = std::make_unique<AnalogEQ>();
    loadInto (*eq, designA());
    EXPECT_EQ (eq->makeSnapshot(), designA());
    EXPECT_NE (eq->getPublishedSnapshot(), designA());
    EXPECT_TRUE (eq->publishSnapshot());
    EXPECT_EQ (eq->getPublishedSnapshot(), designA());
    // Set 1 and state changes are not part of the published data.
    eq->bands[0].stages[1][0].coeffs.b0 = 9.0;
    eq->bands[0].stages[0][0].s1 = 1.0;
    EXPECT_FALSE (eq->publishSnapshot());
}

TEST (EqPublication, ReaderOnlySeesCompleteDesigns)
{
    // The writer (the audio thread's role) loads designs into the equaliser and publishes each;
    // the reader (the curve display's role) copies the published set and evaluates it, and must
    // only ever see one of the designs, never a mixture. The equaliser publishes only changes
    // and the two slots are written in turn, so a strict a, b alternation would keep a in one
    // slot and b in the other; a third design c (a, b, c, a, ...) makes each slot change.
    auto eq = std::make_unique<AnalogEQ>();
    EqSnapshot c = designA();
    c.rate = 88200.0;
    for (auto& band : c.coeffs)
        for (auto& stage : band)
            stage.b1 += 0.125;
    const EqSnapshot designs[3] = {designA(), designB(), c};
    const double probe = 3000.0;
    std::complex<double> responses[3];
    for (int i = 0; i < 3; ++i)
        responses[i] = designs[i].response (probe);
    ASSERT_NE (responses[0], responses[1]);
    ASSERT_NE (responses[0], responses[2]);
    ASSERT_NE (responses[1], responses[2]);

    loadInto (*eq, designs[0]);
    eq->publishSnapshot();

    std::atomic<bool> done{false};
    std::atomic<long> reads{0};
    long mixed = 0, mixedResponse = 0;

    std::thread reader (
        [&]
        {
            while (!done.load (std::memory_order_acquire))
            {
                const EqSnapshot s = eq->getPublishedSnapshot();
                if (s != designs[0] && s != designs[1] && s != designs[2])
                    ++mixed;
                const std::complex<double> h = eq->getMagnitudeResponse (probe);
                if (h != responses[0] && h != responses[1] && h != responses[2])
                    ++mixedResponse;
                reads.fetch_add (1, std::memory_order_relaxed);
            }
        });

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (1500);
    long publications = 1;
    while (std::chrono::steady_clock::now() < deadline
           && (publications < 100000 || reads.load (std::memory_order_relaxed) < 100000))
    {
        loadInto (*eq, designs[publications % 3]);
        ASSERT_TRUE (eq->publishSnapshot());
        ++publications;
    }
    done.store (true, std::memory_order_release);
    reader.join();

    EXPECT_EQ (mixed, 0);
    EXPECT_EQ (mixedResponse, 0);
    EXPECT_GT (reads.load(), 0);
}

TEST (EqPublication, ExchangeUnderContentionNeverMixes)
{
    // The exchange alone, writer and reader both in tight loops, so that copies overlap rewrites
    // as often as possible. The writer publishes a, b, b, a, a, b, ...: the two slots are written
    // in turn, so this order makes each slot alternate between the designs (a strict a, b, a, b
    // would leave a in one slot and b in the other for ever, and no overlap could mix them).
    auto exchange = std::make_unique<dsp::EqSnapshotExchange>();
    const EqSnapshot a = designA(), b = designB();
    exchange->publish (a);

    std::atomic<bool> done{false};
    std::atomic<long> reads{0};
    long mixed = 0;
    std::thread reader (
        [&]
        {
            while (!done.load (std::memory_order_acquire))
            {
                const EqSnapshot s = exchange->read();
                if (s != a && s != b)
                    ++mixed;
                reads.fetch_add (1, std::memory_order_relaxed);
            }
        });

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (1500);
    long publications = 0;
    while (std::chrono::steady_clock::now() < deadline
           && (publications < 300000 || reads.load (std::memory_order_relaxed) < 300000))
    {
        for (int i = 0; i < 64; ++i)
        {
            exchange->publish (((publications + 1) / 2) % 2 == 0 ? a : b);
            ++publications;
        }
    }
    done.store (true, std::memory_order_release);
    reader.join();

    EXPECT_EQ (mixed, 0);
    EXPECT_GT (reads.load(), 0);
}
