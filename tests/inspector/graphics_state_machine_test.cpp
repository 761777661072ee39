/*
 * Drives a graphics state machine with short content strings and checks the transform, the paint
 * and the problems it reports. Operators pass from the tokenizer to the machine one by one, and
 * what is left at the end is compared with each case. A machine keeps its saved states between
 * runs, so a test can feed it more content and see what the earlier content left behind.
 */
#include "content/content_tokenizer.hpp"
#include "content/operator_code.hpp"
#include "graphics/graphics_state_machine.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace veltrine::inspector {
namespace {

struct MachineRun {
    std::optional<Transform> transform;
    std::vector<StateChange> changes;
};

// Feeds the "q", "Q" and "cm" of the content to one machine.
MachineRun run(GraphicsStateMachine& machine, std::string_view content) {
    MachineRun result;
    ContentTokenizer tokenizer(content);
    ContentOperation operation;
    // A tokenizer error ends the loop just as the end of the content does, so a failure shows only
    // as a transform or change that was never reached.
    while (tokenizer.next(operation).value_or(false)) {
        StateChange change = StateChange::done;
        switch (operator_code(operation.op)) {
        case OperatorCode::save:
            machine.save();
            break;
        case OperatorCode::restore:
            change = machine.restore();
            break;
        case OperatorCode::concat:
            change = machine.concat(operation.operands, operation.operands_truncated);
            break;
        default:
            break;
        }
        if (change != StateChange::done) {
            result.changes.push_back(change);
        }
    }
    result.transform = machine.state().transform;
    return result;
}

struct MachineCase {
    const char* label;
    std::string content;
    std::optional<Transform> transform;
    std::vector<StateChange> changes;
};

TEST(GraphicsStateMachine, SaveRestoreAndConcat) {
    using enum StateChange;
    // In the first case the later cm applies before the earlier one: its offset 1 goes through 2x
    // + 5 and gives 7, where the reverse order would give 6. Once the transform is unknown, a
    // valid cm is reported too, and only a restore to a known state brings it back.
    const MachineCase cases[] = {
        {"concat", "2 0 0 2 5 5 cm 1 0 0 1 1 1 cm", Transform{2, 0, 0, 2, 7, 7}, {}},
        {"restore_brings_back", "q 2 0 0 2 0 0 cm Q", Transform::identity(), {}},
        {"unmatched_restore_forgets", "q Q Q", std::nullopt, {unmatched_restore}},
        {"five_numbers", "1 0 0 1 0 cm", std::nullopt, {invalid_transform}},
        {"not_a_number", "1 0 0 1 0 (x) cm", std::nullopt, {invalid_transform}},
        {"unknown_stays_unknown",
         "1 0 0 1 0 cm 1 0 0 1 0 0 cm",
         std::nullopt,
         {invalid_transform, invalid_transform}},
        {"restore_past_an_invalid_cm",
         "q 1 0 0 1 0 cm Q",
         Transform::identity(),
         {invalid_transform}},
        {"overflows_single_precision",
         "9999999999999999999999999999999999999999.0 0 0 1 0 0 cm",
         std::nullopt,
         {invalid_transform}},
    };
    for (const auto& sample : cases) {
        GraphicsStateMachine machine{GraphicsState{}};
        const MachineRun result = run(machine, sample.content);
        EXPECT_EQ(result.transform, sample.transform) << sample.label;
        EXPECT_EQ(result.changes, sample.changes) << sample.label;
    }
}

TEST(GraphicsStateMachine, ARestorePastTheSaveLimitForgetsWhereAndWhat) {
    GraphicsStateMachine machine{GraphicsState{}};
    std::string content;
    // The loop runs one step past the limit, so the last save is the one the machine can't keep
    // and the first Q belongs to it.
    for (std::size_t index = 0; index <= saved_state_limit; ++index) {
        content += "q ";
    }
    const MachineRun lost = run(machine, content + "Q");
    EXPECT_EQ(lost.changes, std::vector<StateChange>{StateChange::lost_restore});
    EXPECT_FALSE(lost.transform);
    EXPECT_EQ(machine.state().fill, PaintSelection{UnknownPaint{}});
    EXPECT_EQ(machine.state().stroke, PaintSelection{UnknownPaint{}});
    // The saves that were kept still restore exactly.
    const MachineRun kept = run(machine, "Q");
    EXPECT_TRUE(kept.changes.empty());
    EXPECT_EQ(kept.transform, Transform::identity());
    EXPECT_EQ(machine.state().fill, (PaintSelection{ProcessPaint{"Gray", {0.0}}}));
}

} // namespace
} // namespace veltrine::inspector
