#pragma once

#include "FaustDsp.h"

/**
    What every effect module shares of the module interface: fixed channel counts,
    the rate last given to instanceConstants, init as instanceInit (a module with class-wide
    tables overrides init), instanceInit as constants, zone defaults and cleared state, and
    clone. Derived keeps its rate in `sampleRate` when computing its constants.
*/
template <typename Derived, int Inputs, int Outputs> class ModuleBase : public dspFaust
{
public:
    int getNumInputs() override { return Inputs; }
    int getNumOutputs() override { return Outputs; }
    int getSampleRate() override { return sampleRate; }

    void init(int rate) override { instanceInit(rate); }

    void instanceInit(int rate) override
    {
        instanceConstants(rate);
        instanceResetUserInterface();
        instanceClear();
    }

    dspFaust* clone() override { return new Derived(); }

    using dspFaust::compute;

protected:
    int sampleRate = 0;
};
