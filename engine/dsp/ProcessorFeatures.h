#pragma once

namespace dsp
{
/** The instruction sets a kernel can be compiled for: SSE2 is the x86-64 baseline every build
    may assume, AVX2 is used only where the processor reports it. */
enum class InstructionSet
{
    sse2,
    avx2
};

/** True when the processor runs AVX2 code and the build holds AVX2 kernels. The processor is
    asked on the first call; later calls read the stored answer. */
bool processorHasAvx2() noexcept;

/** The widest instruction set the processor and the build offer. */
inline InstructionSet widestInstructionSet() noexcept
{
    return processorHasAvx2() ? InstructionSet::avx2 : InstructionSet::sse2;
}
} // namespace dsp
