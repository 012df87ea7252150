#pragma once

// The one place that includes Faust's module interface. Faust declares a global
// `class dsp` and `class ScopedNoDenormals`, which clash with juce::dsp and
// juce::ScopedNoDenormals under `using namespace juce`; they are renamed while the
// header is read, and the renaming macros are gone again before anything else.

#include <cstdint>
#include <string>
#include <vector>
#if defined(__SSE__) || defined(_M_X64) || defined(_M_IX86)
#include <xmmintrin.h>
#endif

#ifndef FAUSTFLOAT
#define FAUSTFLOAT float
#endif

#pragma push_macro("dsp")
#pragma push_macro("ScopedNoDenormals")
#undef dsp
#undef ScopedNoDenormals
#define dsp dspFaust
#define ScopedNoDenormals FaustScopedNoDenormals
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#endif
#include <faust/dsp/dsp.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
#undef dsp
#undef ScopedNoDenormals
#pragma pop_macro("ScopedNoDenormals")
#pragma pop_macro("dsp")

// Faust's denormal macro names the renamed class; nothing here uses it.
#undef AVOIDDENORMALS

#include <faust/gui/UI.h>
#include <faust/gui/meta.h>
