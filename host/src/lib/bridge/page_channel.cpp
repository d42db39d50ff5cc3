#include "page_channel.h"

#include "bridge_message.h"
#include "json_value.h"
#include "page_channel_source.h"

namespace solitaire {

std::string pageChannelScript(std::string_view channel, ChannelReplies replies) {
    std::string script(kPageChannelSource);
    script.append("(() => ").append(channel).append(", ");
    script.append(replies == ChannelReplies::promise ? "true" : "false").append(", ");
    script.append(std::to_string(kMaxBridgeMessageBytes)).append(", ");
    script.append(std::to_string(kMaxJsonDepth)).append(");\n");
    return script;
}

}  // namespace solitaire
