#pragma once

// Small fixed-size neural network toolkit: dense layers, tanh activations and a
// sequential model whose layer types are known at compile time, plus the JSON
// weight loader for it. Everything is header-only; a forward pass allocates
// nothing and takes no lock.

#include <array>
#include <cmath>
#include <cstdio>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

namespace RTNeural
{

/** Maths used by the activation layers. */
struct DefaultMathsProvider
{
    template <typename T> static T tanh(T x) noexcept { return std::tanh(x); }
};

/** Fully connected layer: out[j] = bias[j] + sum_i kernel[i][j] * in[i]. */
template <typename T, int in_sizet, int out_sizet, bool has_bias = true> class DenseT
{
public:
    static constexpr int in_size = in_sizet;
    static constexpr int out_size = out_sizet;
    static constexpr bool is_activation = false;
    static constexpr size_t nIn = (size_t)in_sizet;
    static constexpr size_t nOut = (size_t)out_sizet;

    DenseT() = default;

    void reset() noexcept { outs.fill(T(0)); }

    /** Runs the layer on `ins` and leaves the result in `outs`. */
    inline void forward(const T* ins) noexcept
    {
        for (size_t j = 0; j < nOut; ++j)
        {
            T sum = has_bias ? bias[j] : T(0);
            const auto& w = weights[j];
            for (size_t i = 0; i < nIn; ++i)
                sum += w[i] * ins[i];
            outs[j] = sum;
        }
    }

    /** Kernel in the file's layout: one row per input, one value per output. */
    void setKernel(const std::array<std::array<T, nOut>, nIn>& kernel) noexcept
    {
        for (size_t i = 0; i < nIn; ++i)
            for (size_t j = 0; j < nOut; ++j)
                weights[j][i] = kernel[i][j];
    }

    void setBias(const std::array<T, nOut>& b) noexcept { bias = b; }

    T getWeight(int input, int output) const noexcept { return weights[(size_t)output][(size_t)input]; }
    T getBias(int output) const noexcept { return bias[(size_t)output]; }

    /** Weights stored per output unit so that each unit is one contiguous dot product. */
    std::array<std::array<T, nIn>, nOut> weights{};
    std::array<T, nOut> bias{};
    std::array<T, nOut> outs{};
};

/** Element-wise hyperbolic tangent. */
template <typename T, int sizet, typename MathsProvider = DefaultMathsProvider> class TanhActivationT
{
public:
    static constexpr int in_size = sizet;
    static constexpr int out_size = sizet;
    static constexpr bool is_activation = true;
    static constexpr size_t n = (size_t)sizet;

    TanhActivationT() = default;

    void reset() noexcept { outs.fill(T(0)); }

    inline void forward(const T* ins) noexcept
    {
        for (size_t i = 0; i < n; ++i)
            outs[i] = MathsProvider::tanh(ins[i]);
    }

    std::array<T, n> outs{};
};

namespace json_parser
{
/** Thrown when a model description does not match the model it is loaded into. */
class ModelMismatch : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

namespace detail
{
template <typename> struct IsTanh : std::false_type
{
};

template <typename T, int n, typename M> struct IsTanh<TanhActivationT<T, n, M>> : std::true_type
{
};

template <typename> struct IsDense : std::false_type
{
};

template <typename T, int i, int o, bool b> struct IsDense<DenseT<T, i, o, b>> : std::true_type
{
};

inline const nlohmann::json& member(const nlohmann::json& object, const char* key, const std::string& where)
{
    if (!object.is_object())
        throw ModelMismatch(where + ": expected an object");

    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        throw ModelMismatch(where + ": missing \"" + key + "\"");

    return *it;
}

/** The last entry of a shape such as [null, 4]. */
inline int lastDimension(const nlohmann::json& shape, const std::string& where)
{
    if (!shape.is_array() || shape.empty() || !shape.back().is_number_integer())
        throw ModelMismatch(where + ": malformed shape");

    return shape.back().get<int>();
}

template <typename T> T number(const nlohmann::json& value, const std::string& where)
{
    if (!value.is_number())
        throw ModelMismatch(where + ": expected a number");

    return value.get<T>();
}

/** The activation that follows layer `index` of the tuple, or "" when none does. */
template <typename Layers, size_t index> std::string followingActivation()
{
    if constexpr (index + 1 < std::tuple_size_v<Layers>)
    {
        using Next = std::tuple_element_t<index + 1, Layers>;
        if constexpr (IsTanh<Next>::value)
            return "tanh";
        else
            return "";
    }
    else
    {
        return "";
    }
}

template <typename Dense>
void readDense(Dense& target, const nlohmann::json& layer, const std::string& expectedActivation,
               const std::string& where)
{
    using T = std::remove_const_t<std::remove_reference_t<decltype(target.bias[0])>>;
    constexpr size_t nIn = Dense::nIn;
    constexpr size_t nOut = Dense::nOut;

    const auto& type = member(layer, "type", where);
    if (!type.is_string() || type.get<std::string>() != "dense")
        throw ModelMismatch(where + ": layer type is not \"dense\"");

    std::string activation;
    if (const auto it = layer.find("activation"); it != layer.end() && !it->is_null())
    {
        if (!it->is_string())
            throw ModelMismatch(where + ": activation is not a string");
        activation = it->get<std::string>();
    }

    if (activation != expectedActivation)
        throw ModelMismatch(where + ": activation \"" + activation + "\" where \"" + expectedActivation +
                            "\" is expected");

    if (lastDimension(member(layer, "shape", where), where) != Dense::out_size)
        throw ModelMismatch(where + ": wrong number of units");

    const auto& weights = member(layer, "weights", where);
    if (!weights.is_array() || weights.size() != 2)
        throw ModelMismatch(where + ": \"weights\" must hold a kernel and a bias");

    const auto& kernelJson = weights[0];
    const auto& biasJson = weights[1];
    if (!kernelJson.is_array() || kernelJson.size() != nIn)
        throw ModelMismatch(where + ": kernel needs one row per input");
    if (!biasJson.is_array() || biasJson.size() != nOut)
        throw ModelMismatch(where + ": bias needs one value per unit");

    std::array<std::array<T, nOut>, nIn> kernel{};
    std::array<T, nOut> bias{};

    for (size_t i = 0; i < nIn; ++i)
    {
        const auto& row = kernelJson[i];
        if (!row.is_array() || row.size() != nOut)
            throw ModelMismatch(where + ": kernel row needs one value per unit");

        for (size_t j = 0; j < nOut; ++j)
            kernel[i][j] = number<T>(row[j], where);
    }

    for (size_t j = 0; j < nOut; ++j)
        bias[j] = number<T>(biasJson[j], where);

    target.setKernel(kernel);
    target.setBias(bias);
}
} // namespace detail
} // namespace json_parser

/**
    Sequential model with compile-time layers. The layers' sizes must chain:
    each layer's in_size is the previous layer's out_size.
*/
template <typename T, int in_sizet, int out_sizet, typename... Layers> class ModelT
{
public:
    static constexpr int in_size = in_sizet;
    static constexpr int out_size = out_sizet;
    static constexpr size_t n_layers = sizeof...(Layers);
    using LayerTuple = std::tuple<Layers...>;

    static_assert(n_layers > 0, "a model needs at least one layer");
    static_assert(std::tuple_element_t<0, LayerTuple>::in_size == in_size,
                  "first layer does not take the model input");
    static_assert(std::tuple_element_t<n_layers - 1, LayerTuple>::out_size == out_size,
                  "last layer does not give the model output");

    ModelT() = default;

    template <size_t index> auto& get() noexcept { return std::get<index>(layers); }

    template <size_t index> const auto& get() const noexcept { return std::get<index>(layers); }

    void reset() noexcept
    {
        std::apply([](auto&... layer) { (layer.reset(), ...); }, layers);
    }

    /** Runs the network on in_size inputs and returns the first output. */
    inline T forward(const T* input) noexcept
    {
        forwardFrom<0>(input);
        return std::get<n_layers - 1>(layers).outs[0];
    }

    /** All outputs of the last forward pass. */
    const T* getOutputs() const noexcept { return std::get<n_layers - 1>(layers).outs.data(); }

    /**
        Loads the weights from a model description: an object with "in_shape" and
        "layers", one dense layer object per dense layer of this model, each naming
        the activation that follows it in this model.

        Throws json_parser::ModelMismatch (or an nlohmann::json exception) when the
        description is missing, null or does not fit this model. The model is changed
        only when the whole description has been read.
    */
    void parseJson(const nlohmann::json& modelJson, const bool debug = false)
    {
        const std::string where = "model";

        if (!modelJson.is_object())
            throw json_parser::ModelMismatch(where + ": expected an object, got " + modelJson.type_name());

        if (json_parser::detail::lastDimension(json_parser::detail::member(modelJson, "in_shape", where),
                                               where) != in_size)
            throw json_parser::ModelMismatch(where + ": input size differs");

        const auto& layersJson = json_parser::detail::member(modelJson, "layers", where);
        if (!layersJson.is_array())
            throw json_parser::ModelMismatch(where + ": \"layers\" is not an array");

        constexpr size_t denseCount = (0 + ... + (json_parser::detail::IsDense<Layers>::value ? 1 : 0));
        if (layersJson.size() != denseCount)
            throw json_parser::ModelMismatch(where + ": expected " + std::to_string(denseCount) +
                                             " layers, got " + std::to_string(layersJson.size()));

        LayerTuple loaded = layers;
        size_t jsonIndex = 0;
        readLayers<0>(loaded, layersJson, jsonIndex);
        layers = loaded;

        if (debug)
            std::fprintf(stderr, "RTNeural: loaded %d-input model with %zu layers\n", in_size, n_layers);
    }

private:
    template <size_t index> inline void forwardFrom(const T* input) noexcept
    {
        auto& layer = std::get<index>(layers);
        layer.forward(input);
        if constexpr (index + 1 < n_layers)
            forwardFrom<index + 1>(layer.outs.data());
    }

    template <size_t index>
    static void readLayers(LayerTuple& target, const nlohmann::json& layersJson, size_t& jsonIndex)
    {
        if constexpr (index < n_layers)
        {
            using Layer = std::tuple_element_t<index, LayerTuple>;
            if constexpr (index > 0)
                static_assert(std::tuple_element_t<index - 1, LayerTuple>::out_size == Layer::in_size,
                              "layer sizes do not chain");

            if constexpr (json_parser::detail::IsDense<Layer>::value)
            {
                const auto where = "layer " + std::to_string(jsonIndex);
                json_parser::detail::readDense(std::get<index>(target), layersJson[jsonIndex],
                                               json_parser::detail::followingActivation<LayerTuple, index>(),
                                               where);
                ++jsonIndex;
            }

            readLayers<index + 1>(target, layersJson, jsonIndex);
        }
    }

    LayerTuple layers;
};

} // namespace RTNeural
