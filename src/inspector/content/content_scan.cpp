/*
 * Walks a page's content and the forms it draws, feeding each level's operations to an
 * interpreter, a painted-path scanner or both. An entry point sets up a ScanContext, a form budget
 * and a Passes, then calls scan_level. That function reads a level to its end before any of it
 * reaches follow_operation, which changes the graphics state or hands the operation on. A drawn
 * form goes through draw_object and enter_form back into scan_level, one depth further down. The
 * budget is shared by the whole walk, while each form gets its own Passes, started from the state
 * it is drawn in.
 */
#include "content/content_scan.hpp"

#include "assets/images.hpp"
#include "content/content_interpreter.hpp"
#include "content/content_tokenizer.hpp"
#include "content/held_operations.hpp"
#include "content/operator_code.hpp"
#include "content/scan_context.hpp"
#include "content/transparency_use.hpp"
#include "graphics/graphics_state_machine.hpp"
#include "page_content.hpp"
#include "pdf/pdf_values.hpp"

#include <veltrine/support/utf8.hpp>

#include <algorithm>
#include <array>
#include <vector>

namespace veltrine::inspector {

namespace {

// The passes over one content level and the graphics state they share.
// Either pass may be absent; both see every operation in content order.
struct Passes {
    // The machine is initialised before the body runs, so the painter can be built from its state;
    // the interpreter takes nothing from it here.
    Passes(GraphicsState start, bool interpret, bool paint) : machine(std::move(start)) {
        if (interpret) {
            interpreter.emplace();
        }
        if (paint) {
            painter.emplace(machine.state());
        }
    }
    // Callees take a Passes by reference, so the state one operation leaves is the state the next
    // one sees.
    Passes(const Passes&) = delete;
    Passes& operator=(const Passes&) = delete;
    Passes(Passes&&) = delete;
    Passes& operator=(Passes&&) = delete;
    ~Passes() = default;

    GraphicsStateMachine machine;
    std::optional<ContentInterpreter> interpreter;
    std::optional<PaintedPathScanner> painter;
};

void scan_level(const ScanContext& context, std::string_view content, Passes& passes);

// Identity when the form has no matrix entry, but nothing when the entry is there and is not an
// array. The two must stay apart: identity lets positions be computed, while nullopt marks them as
// unknown.
std::optional<Transform> form_matrix(QPDFObjectHandle form) {
    if (!has_entry(form, "/Matrix")) {
        return Transform::identity();
    }
    auto matrix = dict_value(form, "/Matrix");
    if (!matrix || !matrix->isArray()) {
        return std::nullopt;
    }
    const std::vector<QPDFObjectHandle> items = matrix->getArrayAsVector();
    const std::vector<PdfObject> elements(items.begin(), items.end());
    return Transform::from_objects(elements);
}

// One unknown side makes the result unknown, so a form drawn under an unknown transform starts
// with an unknown one, whatever its own matrix says.
std::optional<Transform> combined(const std::optional<Transform>& current,
                                  const std::optional<Transform>& matrix) {
    if (current && matrix) {
        return current->concat(*matrix);
    }
    return std::nullopt;
}

// Decodes a form's content within its own limit and what is left of the
// page's form budget, and charges the budget; false, with the limitation
// noted, when the form is not to be scanned. A form whose data breaks while
// decoding is noted and scanned as far as it decoded.
bool decode_form(const ScanContext& context, QPDFObjectHandle form_stream, bool notes,
                 std::string& content) {
    std::size_t& budget = context.form_budget;
    // Taken before anything is charged. True means that what is left for the page is a tighter cap
    // than the limit for a single form, so a limit_reached below tells that the page's budget has
    // run out.
    const bool budget_binds = budget < page_content_budget;
    // With less than the minimum charge left the decoder is not called: at 1000 bytes left, even a
    // form of 10 bytes counts as over the limit.
    const auto decoded = budget < form_minimum_charge
                             ? std::unexpected(StreamDecodeFailure::limit_reached)
                             : context.document.decode_content_stream(
                                   form_stream, std::min(budget, page_content_budget), content);
    if (decoded || decoded.error() == StreamDecodeFailure::broken) {
        // A form of 200 decoded bytes is charged 1024 and one of 5000 is charged 5000, so drawing
        // tiny or empty forms again and again still uses the budget up. The outer min keeps the
        // unsigned subtraction from wrapping.
        budget -= std::min(budget, std::max(content.size(), form_minimum_charge));
        if (!decoded && notes) {
            context.limitation(" has a form that could not be decoded; results may be "
                               "incomplete.");
        }
        return true;
    }
    if (budget_binds && decoded.error() == StreamDecodeFailure::limit_reached) {
        // Zero sends later forms of this walk straight to limit_reached without decoding. A form
        // that only exceeds the single-form limit leaves the budget as it was and gets the message
        // below instead.
        budget = 0;
        if (notes) {
            context.limitation(" draws more form content than the inspection budget; results "
                               "may be incomplete.");
        }
    } else if (notes) {
        context.limitation(" has a form that could not be read; results may be incomplete.");
    }
    return false;
}

void enter_form(const ScanContext& context, QPDFObjectHandle form_stream, Passes& passes) {
    QPDFObjectHandle form = form_stream.getDict();
    ResourceChain chain;
    // The form's own resources go in front of the enclosing ones. A form without such a dictionary
    // is left with just the chain it was drawn under.
    if (auto own = dict_value(form, "/Resources"); own && own->isDictionary()) {
        chain.reserve(context.resources.size() + 1);
        chain.push_back(*own);
    }
    chain.insert(chain.end(), context.resources.begin(), context.resources.end());
    const auto matrix = form_matrix(form);

    std::string content;
    // Decoding trouble is reported only when the interpreter is on; a painted-path walk alone
    // drops the form without a note.
    if (!decode_form(context, form_stream, passes.interpreter.has_value(), content)) {
        return;
    }
    const ScanContext inner{context.document,   chain,
                            context.page,       context.depth + 1,
                            context.user_unit,  context.inventory,
                            context.form_budget};
    // The form starts from the state it is drawn in, moved by its matrix.
    GraphicsState start = passes.machine.state();
    start.transform = combined(start.transform, matrix);
    // An unknown transform does not stop the scan: the form is still followed, and its inner state
    // simply carries no transform.
    if (!start.transform && passes.interpreter) {
        context.limitation(
            " has a form with an unknown transform; image resolution is unavailable.");
    }
    // A separate machine keeps the form's changes to itself. A matrix or an open save left by the
    // form goes away with this object, and a restore inside the form cannot pop what the caller
    // saved.
    Passes inner_passes(std::move(start), passes.interpreter.has_value(),
                        passes.painter.has_value());
    scan_level(inner, content, inner_passes);
}

// A missing name operand, a name not found in the resources and an entry that is no stream are all
// passed over without a note.
void draw_object(const ScanContext& context, const ContentOperation& operation, Passes& passes) {
    const ContentOperand* operand = name_operand(operation.operands);
    if (operand == nullptr) {
        return;
    }
    std::optional<QPDFObjectHandle> xobject =
        resource(context.resources, "/XObject", operand->text);
    if (!xobject || !xobject->isStream()) {
        return;
    }
    QPDFObjectHandle dictionary = xobject->getDict();
    const auto written_subtype = entry(dictionary, "/Subtype");
    const auto subtype = written_subtype ? name(*written_subtype) : std::nullopt;
    // Recorded before the form is entered, so it is kept even when the form is then refused for
    // budget or depth.
    if (passes.interpreter && (subtype == "Form" || subtype == "Image")) {
        record_xobject_transparency(dictionary, subtype == "Form", context.page, context.inventory);
    }
    // Forms are followed for either pass, as each may find something inside them; images are
    // recorded for the interpreter alone.
    if (subtype == "Form") {
        enter_form(context, *xobject, passes);
    } else if (subtype == "Image" && passes.interpreter) {
        // A PDF name is a run of bytes in no fixed encoding, so it is made into UTF-8 for the
        // record, while the lookup above uses the bytes themselves.
        record_image(context.document, utf8_lossy(operand->text), *xobject, context.resources,
                     passes.machine.state().transform, context.user_unit, context.page,
                     context.inventory);
    }
}

void note_state_transparency(const ScanContext& context, const ContentOperation& operation) {
    const ContentOperand* operand = name_operand(operation.operands);
    if (operand == nullptr) {
        return;
    }
    const auto parameters = resource(context.resources, "/ExtGState", operand->text);
    if (!parameters) {
        return;
    }
    QPDFObjectHandle dictionary = parameters->handle();
    if (dictionary.isDictionary()) {
        record_state_transparency(dictionary, context.page, context.inventory);
    }
}

// Adds the limitation a graphics-state change calls for.
void note(const ScanContext& context, StateChange change) {
    if (change != StateChange::done) {
        context.limitation(state_change_message(change));
    }
}

// Save, restore and concat act on the shared machine once per operation, however many passes are
// on. These and drawn objects return here without reaching either handler.
void follow_operation(const ScanContext& context, OperatorCode code,
                      const ContentOperation& operation, Passes& passes) {
    switch (code) {
    case OperatorCode::save:
        passes.machine.save();
        return;
    case OperatorCode::restore:
        note(context, passes.machine.restore());
        return;
    case OperatorCode::concat:
        note(context, passes.machine.concat(operation.operands, operation.operands_truncated));
        return;
    case OperatorCode::draw_object:
        draw_object(context, operation, passes);
        return;
    case OperatorCode::graphics_state:
        if (passes.interpreter) {
            note_state_transparency(context, operation);
        }
        // Breaks rather than returns, so the handlers below also see this operation after its
        // transparency is noted.
        break;
    case OperatorCode::inline_image:
        if (passes.interpreter && operation.inline_image != nullptr) {
            record_inline_image(context.document, *operation.inline_image, context.resources,
                                passes.machine.state().transform, context.user_unit, context.page,
                                context.inventory);
        }
        return;
    default:
        break;
    }
    if (passes.interpreter) {
        passes.interpreter->handle(code, operation, context);
    }
    if (passes.painter) {
        passes.painter->handle(code, operation, context);
    }
}

void scan_level(const ScanContext& context, std::string_view content, Passes& passes) {
    // Each form adds one to the depth, so with the page at 0, depths 0 to 9 are scanned and 10
    // stops here. This also ends the recursion of a form that draws itself and keeps the index
    // into held_at_depth in range.
    if (context.depth >= content_depth_limit) {
        if (passes.interpreter) {
            context.limitation(
                " has nested forms beyond the inspection depth; results may be incomplete.");
        }
        return;
    }
    // Content that cannot be split into operations records nothing at all:
    // the operations are held until the level is read to its end, and a level
    // too long to hold is checked to its end before anything is recorded.
    ContentTokenizer tokenizer(content);
    // Each depth keeps its storage from level to level and page to page.
    thread_local std::array<HeldOperations, content_depth_limit> held_at_depth;
    // Replaying a level can draw a form, which calls scan_level again while this level's
    // operations are still in use. A store per depth keeps the inner read from overwriting them.
    HeldOperations& held = held_at_depth.at(context.depth);
    const auto read = held.read(tokenizer, content);
    // With `some`, the held operations stop short of the content's end. The check reads on from
    // there with a tokenizer of its own, so this one still stands where the held part stops.
    if (!read || (*read == HeldOperations::Read::some &&
                  !check_content_syntax(content, tokenizer.position()))) {
        if (passes.interpreter) {
            context.limitation(" content could not be decoded; results may be incomplete.");
        }
        return;
    }
    const auto follow = [&](OperatorCode code, const ContentOperation& operation) {
        follow_operation(context, code, operation, passes);
    };
    held.replay(follow);
    if (*read == HeldOperations::Read::some) {
        ContentOperation operation;
        // Picks up right after the last held operation, which keeps content order. This stretch
        // has already passed the syntax check, so the loop runs until the content ends.
        while (tokenizer.next(operation).value_or(false)) {
            const OperatorCode code = operator_code(operation.op);
            if (code != OperatorCode::other) {
                follow(code, operation);
            }
        }
    }
}

} // namespace

void scan_content(const PdfDocument& document, std::string_view content,
                  const ResourceChain& resources, PageNumber page, unsigned depth,
                  std::optional<Transform> transform, double user_unit, Inventory& inventory) {
    // The budget lives here and is reached through the context, so forms at every depth draw on
    // one amount. With 1024 as the least charge, 268,435,456 bytes allow at most 262,144 forms in
    // one call.
    std::size_t form_budget = form_content_budget;
    const ScanContext context{document, resources, page, depth, user_unit, inventory, form_budget};
    GraphicsState start;
    start.transform = transform;
    // Only the transform comes from the caller; the rest of the starting state keeps its defaults.
    Passes passes(std::move(start), true, false);
    scan_level(context, content, passes);
}

void scan_painted_paths(const PdfDocument& document, std::string_view content,
                        const ResourceChain& resources, PageNumber page, unsigned depth,
                        GraphicsState state, double user_unit, Inventory& inventory) {
    std::size_t form_budget = form_content_budget;
    const ScanContext context{document, resources, page, depth, user_unit, inventory, form_budget};
    // The painter starts from the full state passed in. With no interpreter, images and
    // transparency are not recorded.
    Passes passes(std::move(state), false, true);
    scan_level(context, content, passes);
}

void scan_page_content(const PdfDocument& document, std::string_view content,
                       const ResourceChain& resources, PageNumber page, double user_unit,
                       Inventory& inventory) {
    std::size_t form_budget = form_content_budget;
    const ScanContext context{document, resources, page, 0, user_unit, inventory, form_budget};
    // One budget serves both passes, since a form is decoded and charged once for the two of them.
    Passes passes(GraphicsState{}, true, true);
    scan_level(context, content, passes);
}

} // namespace veltrine::inspector
