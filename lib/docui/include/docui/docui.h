#pragma once
// The whole public interface of the document UI library.
#include <docui/box.h>
#include <docui/computed_values.h>
#include <docui/context.h>
#include <docui/core.h>
#include <docui/element.h>
#include <docui/element_document.h>
#include <docui/event.h>
#include <docui/factory.h>
#include <docui/log.h>
#include <docui/property.h>
#include <docui/render_interface.h>
#include <docui/style_sheet.h>
#include <docui/style_sheet_specification.h>
#include <docui/system_interface.h>
#include <docui/variant.h>
