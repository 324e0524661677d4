// The texture-from-data family: a list of floats or float vectors on a port packed into a 2D float
// texture of a chosen size and channel count.
#pragma once

#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/ImageData.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/FilterKit/OwnedHolder.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/Device/TextureFunctions.h"
#include "NameTable.h"

#include <GL/glew.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace DivededavGLFilterPack
{
// The formats the family offers ("Texture Type"); the channel count comes from the image-format
// table.
struct FloatTextureFormatName
{
    Ulvo::GFX::ImageFormat m_Value;
    std::string m_sName;
};

inline const FloatTextureFormatName FloatTextureFormatNames[] = {
    {Ulvo::GFX::IMAGEFORMAT_R32F, "GL_R32F"},
    {Ulvo::GFX::IMAGEFORMAT_RG32F, "GL_RG32F"},
    {Ulvo::GFX::IMAGEFORMAT_RGB32F, "GL_RGB32F"},
    {Ulvo::GFX::IMAGEFORMAT_RGBA32F, "GL_RGBA32F"},
};

// Element is float or a float vector; its floats, element after element, are the texels' channels
// row by row from the bottom. Ports: the data input (required; its name is the member's), "Width"
// and "Height" (optional ints that override the parameters while they carry a value) and
// "OutputTexture". Stored after the device and context: "hDataIn", "hOutTexture", "hWidthIn",
// "hHeightIn", "ImageFormat" (as an int), "Width", "Height".
//
// A run uploads when the dirty flag is set (at construction, by every pane change and by releasing
// the resources) or the data arrives valid, and clears the flag also when there was too little
// data. An upload needs a width and height from 1 to GL_MAX_TEXTURE_SIZE and at least width x
// height x channels floats (counted in 64 bits); otherwise it changes nothing and reads nothing.
// The new texture replaces the old one, which is deleted then. The output is flagged valid in
// every run that made a texture and in every run that began dirty. A run whose data input carries
// nothing does nothing and keeps the flag. A stored format other than the four uploads as GL_R32F
// and selects no option.
template <typename Element>
class TextureFromDataFilterT : public Ulvo::OpenGL::BaseFilter
{
    static_assert(sizeof(Element) % sizeof(float) == 0, "the elements are packed floats");
    static constexpr std::uint64_t FloatsPerElement = sizeof(Element) / sizeof(float);

public:
    bool ChangesByItself() const override { return false; }
    using DataPort = Ulvo::DiveDedav::SimplePortT<std::vector<Element>>;
    using IntPort = Ulvo::DiveDedav::SimplePortT<int>;

    TextureFromDataFilterT(Ulvo::Core& core, const std::string& name, const char* dataInputName, int defaultSize)
        : BaseFilter(core, name, name), Width(defaultSize), Height(defaultSize), m_sDataInputName(dataInputName)
    {
        // The upload sets the unpack alignment to 4 when it ends (LoadTexture2D), for the next filter.
        DeclareState(Ulvo::OpenGL::GLState::None, Ulvo::OpenGL::GLState::PixelStore);
    }

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        BaseFilter::Serialize(serializer);
        serializer.Serialize("hDataIn", hDataIn);
        serializer.Serialize("hOutTexture", hOutTexture);
        serializer.Serialize("hWidthIn", hWidthIn);
        serializer.Serialize("hHeightIn", hHeightIn);
        int format = ImageFormat;
        serializer.Serialize("ImageFormat", format);
        ImageFormat = static_cast<Ulvo::GFX::ImageFormat>(format);
        serializer.Serialize("Width", Width);
        serializer.Serialize("Height", Height);
    }

    void CreatePorts() override
    {
        using namespace Ulvo::DiveDedav;
        AddPort(hDataIn, std::make_unique<DataPort>(PortSettings(Receiving, m_sDataInputName, false)));
        AddPort(hWidthIn, std::make_unique<IntPort>(PortSettings(Receiving, "Width", true)));
        AddPort(hHeightIn, std::make_unique<IntPort>(PortSettings(Receiving, "Height", true)));
        AddPort(hOutTexture, std::make_unique<Ulvo::OpenGL::TexturePort2D>(PortSettings(Source, "OutputTexture")));
    }

    void Instrument(Ulvo::Instrumenter& pane) override
    {
        BaseFilter::Instrument(pane);
        pane.AddValue("Width", &Width, [this] { m_bDirty = true; });
        pane.AddValue("Height", &Height, [this] { m_bDirty = true; });
        pane.AddOption("Texture Type", NameTableNames(FloatTextureFormatNames),
                       NameTableIndex(FloatTextureFormatNames, ImageFormat), [this](int k) { ChooseFormat(k); });
    }

    void ReleaseResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override
    {
        m_Texture.Reset();
        m_bDirty = true;
    }

    void ExecuteGL(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        if (!Ulvo::DiveDedav::HaveData(hDataIn))
            return;
        const bool wasDirty = m_bDirty;
        bool made = false;
        if (wasDirty || hDataIn->IsValid())
        {
            made = Upload(*hDataIn->GetData());
            m_bDirty = false;
        }
        hOutTexture->SetData(&m_Texture.Holder(), wasDirty || made);
    }

private:
    void ChooseFormat(int k)
    {
        if (k < 0 || static_cast<std::size_t>(k) >= std::size(FloatTextureFormatNames))
            return;
        ImageFormat = FloatTextureFormatNames[k].m_Value;
        m_bDirty = true;
    }

    // True when a new texture was made.
    bool Upload(const std::vector<Element>& data)
    {
        const Ulvo::GFX::ImageFormat format =
            NameTableIndex(FloatTextureFormatNames, ImageFormat) < 0 ? FloatTextureFormatNames[0].m_Value : ImageFormat;
        const std::uint32_t channels = Ulvo::GFX::GetImageFormatInfo(format).m_uiChannels;
        const int width = Ulvo::DiveDedav::ValueOr(hWidthIn, Width);
        const int height = Ulvo::DiveDedav::ValueOr(hHeightIn, Height);
        GLint maximum = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maximum);
        if (width < 1 || height < 1 || width > maximum || height > maximum)
            return false;
        const std::uint64_t floats = std::uint64_t(width) * std::uint64_t(height) * channels;
        if (std::uint64_t(data.size()) * FloatsPerElement < floats)
            return false;

        Ulvo::GFX::ImageData image;
        image.Format = format;
        image.ChannelFormat = ChannelFormats[channels - 1];
        image.Type = Ulvo::GFX::IMAGETYPE_FLOAT;
        image.Width = static_cast<std::uint32_t>(width);
        image.Height = static_cast<std::uint32_t>(height);
        image.Depth = 1;
        image.Layers = 1;
        image.MipLevels = 1;
        image.BytesPerPixel = 4 * channels;
        image.Data.resize(static_cast<std::size_t>(floats * sizeof(float)));
        std::memcpy(image.Data.data(), data.data(), image.Data.size());
        m_Texture.Reset(Ulvo::OpenGL::LoadTexture2D(image, false, false));
        return true;
    }

    static constexpr Ulvo::GFX::ImageChannelFormat ChannelFormats[4] = {
        Ulvo::GFX::IMAGECHANNELFORMAT_R, Ulvo::GFX::IMAGECHANNELFORMAT_RG, Ulvo::GFX::IMAGECHANNELFORMAT_RGB,
        Ulvo::GFX::IMAGECHANNELFORMAT_RGBA};

    Ulvo::DiveDedav::PortHandle<DataPort> hDataIn;
    Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::TexturePort2D> hOutTexture;
    Ulvo::DiveDedav::PortHandle<IntPort> hWidthIn;
    Ulvo::DiveDedav::PortHandle<IntPort> hHeightIn;
    Ulvo::OpenGL::OwnedHolder<Ulvo::OpenGL::TextureObject2D> m_Texture;
    Ulvo::GFX::ImageFormat ImageFormat = Ulvo::GFX::IMAGEFORMAT_R32F;
    int Width;
    int Height;
    bool m_bDirty = true;
    std::string m_sDataInputName;
};
} // namespace DivededavGLFilterPack
