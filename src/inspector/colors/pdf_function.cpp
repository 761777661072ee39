#include "colors/pdf_function.hpp"

#include "colors/calculator_function.hpp"
#include "colors/sampled_function.hpp"
#include "pdf/pdf_values.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace veltrine::inspector {

namespace {

// Number arrays longer than this are not read: no function entry needs more
// than two numbers per input or output of a 32-colorant space.
constexpr int number_array_limit = 4096;

// Each stream decoded counts at least this many bytes against the budget.
constexpr std::size_t stream_minimum_charge = 1024;

// Whether a function dictionary, or a stream function's dictionary, holds the key.
bool has_key(QPDFObjectHandle function, const std::string& key) {
    return has_entry(function.isStream() ? function.getDict() : function, key);
}

// Unlike std::clamp, defined for a reversed interval (the upper bound wins).
double clip(double x, double low, double high) {
    return std::min(std::max(x, low), high);
}

std::optional<std::vector<double>> number_array(QPDFObjectHandle function, const std::string& key) {
    auto array = dict_value(function, key);
    if (!array || !array->isArray() || array->getArrayNItems() > number_array_limit) {
        return std::nullopt;
    }
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(array->getArrayNItems()));
    for (int index = 0; index < array->getArrayNItems(); ++index) {
        const auto item = resolve(array->getArrayItem(index));
        const auto value = item ? number_value(*item) : std::nullopt;
        if (!value || !std::isfinite(*value)) {
            return std::nullopt;
        }
        values.push_back(*value);
    }
    return values;
}

// Inputs clipped to the domain, when the function has a usable one.
std::optional<std::vector<double>> clipped_inputs(QPDFObjectHandle function,
                                                  std::span<const double> inputs, bool required) {
    std::vector<double> clipped(inputs.begin(), inputs.end());
    const auto domain = number_array(function, "/Domain");
    if (!domain) {
        if (required || has_key(function, "/Domain")) {
            return std::nullopt;
        }
        return clipped;
    }
    if (domain->size() != 2 * inputs.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < clipped.size(); ++i) {
        clipped[i] = clip(clipped[i], (*domain)[2 * i], (*domain)[(2 * i) + 1]);
    }
    return clipped;
}

// Outputs clipped to the range, when the function has one.
std::optional<std::vector<double>> clipped_outputs(QPDFObjectHandle function,
                                                   std::vector<double> outputs) {
    if (!has_key(function, "/Range")) {
        return outputs;
    }
    const auto range = number_array(function, "/Range");
    if (!range || range->size() != 2 * outputs.size()) {
        return std::nullopt;
    }
    for (std::size_t j = 0; j < outputs.size(); ++j) {
        outputs[j] = clip(outputs[j], (*range)[2 * j], (*range)[(2 * j) + 1]);
    }
    return outputs;
}

// The stream's decoded data, charged to the budget.
std::optional<std::string> stream_data(const PdfDocument& document, QPDFObjectHandle stream,
                                       std::size_t limit, FunctionEvaluations& evaluations) {
    if (!stream.isStream()) {
        return std::nullopt;
    }
    if (evaluations.stream_budget < stream_minimum_charge) {
        evaluations.budget_exhausted = true;
        return std::nullopt;
    }
    std::string data;
    if (!document.decode_stream(stream, std::min(limit, evaluations.stream_budget), data)) {
        evaluations.stream_budget -= std::min(evaluations.stream_budget, stream_minimum_charge);
        return std::nullopt;
    }
    evaluations.stream_budget -=
        std::min(evaluations.stream_budget, std::max(data.size(), stream_minimum_charge));
    return data;
}

std::optional<std::vector<double>> exponential(QPDFObjectHandle function,
                                               std::span<const double> inputs) {
    if (inputs.size() != 1) {
        return std::nullopt;
    }
    const auto x = clipped_inputs(function, inputs, false);
    const auto c1 = has_key(function, "/C1") ? number_array(function, "/C1")
                                             : std::optional(std::vector<double>{1.0});
    // Without C0, zero in every component of C1.
    const auto c0 = has_key(function, "/C0")
                        ? number_array(function, "/C0")
                        : std::optional(std::vector<double>(c1 ? c1->size() : 1, 0.0));
    const auto exponent_object = dict_value(function, "/N");
    const auto exponent = exponent_object ? number_value(*exponent_object) : std::optional(1.0);
    if (!x || !c0 || !c1 || c0->size() != c1->size() || c1->empty() || !exponent ||
        !std::isfinite(*exponent)) {
        return std::nullopt;
    }
    const double t = std::pow(x->front(), *exponent);
    if (!std::isfinite(t)) {
        return std::nullopt;
    }
    std::vector<double> outputs(c1->size());
    for (std::size_t j = 0; j < outputs.size(); ++j) {
        // At t = 1 exactly C1, as written.
        outputs[j] = t == 1.0 ? (*c1)[j] : (*c0)[j] + (t * ((*c1)[j] - (*c0)[j]));
    }
    return clipped_outputs(function, std::move(outputs));
}

std::optional<std::vector<double>> sampled(const PdfDocument& document, QPDFObjectHandle function,
                                           std::span<const double> inputs,
                                           FunctionEvaluations& evaluations) {
    SampledFunction table;
    const auto size = number_array(function, "/Size");
    const auto bits = dict_value(function, "/BitsPerSample");
    const auto domain = number_array(function, "/Domain");
    const auto range = number_array(function, "/Range");
    if (!size || !bits || !domain || !range) {
        return std::nullopt;
    }
    for (const double points : *size) {
        if (points != std::floor(points) || points < 1.0 || points > 1e9) {
            return std::nullopt;
        }
        table.size.push_back(static_cast<std::int64_t>(points));
    }
    table.bits_per_sample = integer_value(*bits).value_or(0);
    table.domain = *domain;
    table.range = *range;
    if (has_key(function, "/Encode")) {
        table.encode = number_array(function, "/Encode").value_or(std::vector<double>{0.0});
    }
    if (has_key(function, "/Decode")) {
        table.decode = number_array(function, "/Decode").value_or(std::vector<double>{0.0});
    }
    if (!sampled_data_length(table, function_stream_limit)) {
        return std::nullopt;
    }
    const auto data = stream_data(document, function, function_stream_limit, evaluations);
    if (!data) {
        return std::nullopt;
    }
    table.samples = *data;
    return evaluate_sampled(table, inputs);
}

std::optional<std::vector<double>> calculator(const PdfDocument& document,
                                              QPDFObjectHandle function,
                                              std::span<const double> inputs,
                                              FunctionEvaluations& evaluations) {
    const auto x = clipped_inputs(function, inputs, true);
    const auto range = number_array(function, "/Range");
    if (!x || !range || range->empty() || range->size() % 2 != 0) {
        return std::nullopt;
    }
    const auto text = stream_data(document, function, calculator_program_limit, evaluations);
    const auto program = text ? CalculatorProgram::parse(*text) : std::nullopt;
    auto stack = program ? program->run(*x) : std::nullopt;
    const std::size_t count = range->size() / 2;
    if (!stack || stack->size() < count) {
        return std::nullopt;
    }
    // The outputs are what the program leaves on top of the stack.
    std::vector<double> outputs(stack->end() - static_cast<std::ptrdiff_t>(count), stack->end());
    return clipped_outputs(function, std::move(outputs));
}

std::optional<std::vector<double>> evaluate(const PdfDocument& document, QPDFObjectHandle function,
                                            std::span<const double> inputs, unsigned depth,
                                            FunctionEvaluations& evaluations);

std::optional<std::vector<double>> stitching(const PdfDocument& document, QPDFObjectHandle function,
                                             std::span<const double> inputs, unsigned depth,
                                             FunctionEvaluations& evaluations) {
    const auto x = inputs.size() == 1 ? clipped_inputs(function, inputs, true) : std::nullopt;
    const auto domain = number_array(function, "/Domain");
    auto functions = dict_value(function, "/Functions");
    if (!x || !domain || !functions || !functions->isArray()) {
        return std::nullopt;
    }
    const int count = functions->getArrayNItems();
    const auto bounds = number_array(function, "/Bounds");
    const auto encode = number_array(function, "/Encode");
    if (count < 1 || !bounds || !encode || bounds->size() != static_cast<std::size_t>(count - 1) ||
        encode->size() != 2 * static_cast<std::size_t>(count)) {
        return std::nullopt;
    }
    // Subdomain i runs from bound i - 1 (inclusive) to bound i; the last one
    // includes the domain's end.
    const double value = x->front();
    const auto index = static_cast<std::size_t>(
        std::upper_bound(bounds->begin(), bounds->end(), value) - bounds->begin());
    const double low = index == 0 ? domain->front() : (*bounds)[index - 1];
    const double high = index == bounds->size() ? domain->back() : (*bounds)[index];
    const double e0 = (*encode)[2 * index];
    const double e1 = (*encode)[(2 * index) + 1];
    const double mapped = high == low ? e0 : e0 + ((value - low) * (e1 - e0) / (high - low));
    auto inner = resolve(functions->getArrayItem(static_cast<int>(index)));
    if (!inner || !std::isfinite(mapped)) {
        return std::nullopt;
    }
    auto outputs =
        evaluate(document, *inner, std::span<const double>(&mapped, 1), depth + 1, evaluations);
    if (!outputs) {
        return std::nullopt;
    }
    return clipped_outputs(function, std::move(*outputs));
}

std::optional<std::vector<double>> evaluate_uncached(const PdfDocument& document,
                                                     QPDFObjectHandle function,
                                                     std::span<const double> inputs, unsigned depth,
                                                     FunctionEvaluations& evaluations) {
    const auto type_object = dict_value(function, "/FunctionType");
    const auto type = type_object ? integer_value(*type_object) : std::nullopt;
    if (!type) {
        return std::nullopt;
    }
    switch (*type) {
    case 0:
        return sampled(document, function, inputs, evaluations);
    case 2:
        return exponential(function, inputs);
    case 3:
        return stitching(document, function, inputs, depth, evaluations);
    case 4:
        return calculator(document, function, inputs, evaluations);
    default:
        return std::nullopt;
    }
}

std::optional<std::vector<double>> evaluate(const PdfDocument& document, QPDFObjectHandle function,
                                            std::span<const double> inputs, unsigned depth,
                                            FunctionEvaluations& evaluations) {
    if (depth >= function_depth_limit || !(function.isDictionary() || function.isStream())) {
        return std::nullopt;
    }
    const auto id = object_id_of(function);
    if (!id) {
        return evaluate_uncached(document, function, inputs, depth, evaluations);
    }
    std::pair key{*id, std::vector<double>(inputs.begin(), inputs.end())};
    if (const auto cached = evaluations.results.find(key); cached != evaluations.results.end()) {
        return cached->second;
    }
    auto outputs = evaluate_uncached(document, function, inputs, depth, evaluations);
    evaluations.results.emplace(std::move(key), outputs);
    return outputs;
}

} // namespace

std::optional<std::vector<double>> evaluate_function(const PdfDocument& document,
                                                     PdfObject function,
                                                     std::span<const double> inputs,
                                                     FunctionEvaluations& evaluations) {
    auto resolved = resolve(function);
    if (!resolved) {
        return std::nullopt;
    }
    return evaluate(document, *resolved, inputs, 0, evaluations);
}

} // namespace veltrine::inspector
