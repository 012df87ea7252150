/*
 * Defines six knob looks for the filter and level knobs. Each gets its own class through
 * FilmstripKnobOf, which binds the look as a template argument, so every knob is a distinct type
 * with a one-argument-pair constructor.
 */
#pragma once
#include "FilmstripKnob.h"
#include "ParamIDs.h"

// The filter knobs of the lower panel and the level knobs of the front strip.
namespace KnobLooks
{
using EditorPictures::FrameRule;
// Both filter knobs are clipped by a mask.
inline constexpr KnobLook highPass{ParamIDs::hp, EditorPictures::highPassSheet, EditorPictures::highPassMask,
                                   FrameRule::plain, "High-Pass Filter"};
// A null help text uses the parameter's name. Under centre51, p = 0.5 gives frame 51 instead of
// 50.
inline constexpr KnobLook tone{ParamIDs::tone, EditorPictures::toneSheet, nullptr, FrameRule::centre51,
                               nullptr};
// Reversed: p = 0 shows frame 99, and p = 1 shows frame 0.
inline constexpr KnobLook lowPass{ParamIDs::lp, EditorPictures::lowPassSheet, EditorPictures::lowPassMask,
                                  FrameRule::reversed, "Low-Pass Filter"};
// Under centre49, p = 0.5 gives frame 49 instead of 50.
inline constexpr KnobLook mix{ParamIDs::mix, EditorPictures::mixSheet, nullptr, FrameRule::centre49,
                              "Global Mix"};
inline constexpr KnobLook input{ParamIDs::input, EditorPictures::inputSheet, nullptr, FrameRule::plain,
                                "Tape Input"};
inline constexpr KnobLook output{ParamIDs::output, EditorPictures::outputSheet, nullptr, FrameRule::plain,
                                 "Tape Output"};
} // namespace KnobLooks

using HPController = FilmstripKnobOf<KnobLooks::highPass>;
using ToneController = FilmstripKnobOf<KnobLooks::tone>;
using LPController = FilmstripKnobOf<KnobLooks::lowPass>;
using MixController = FilmstripKnobOf<KnobLooks::mix>;
using InController = FilmstripKnobOf<KnobLooks::input>;
using OutController = FilmstripKnobOf<KnobLooks::output>;
